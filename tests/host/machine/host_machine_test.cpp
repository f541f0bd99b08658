// The standard output of the host machine: what cannot be written there is not lost without a
// word.
#include "host/machine/host_machine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace keldrav {
namespace {

// /dev/full fails every write as a full disk does.
TEST(HostMachineTest, AReportThatCannotReachStandardOutputGoesToStandardErrorToo) {
  EXPECT_EXIT(
      {
        ::dup2(::open("/dev/full", O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
        HostMachine host(false, false);
        for (const char c : std::string_view("\r\nDisk full in module KELDRAV\r\n"))
          host.writeStdout(static_cast<std::uint8_t>(c));
        host.finishStdout();
        ::_exit(0);
      },
      testing::ExitedWithCode(0),
      "standard output could not be written: No space left on device\nDisk full in module "
      "KELDRAV\n");
}

}  // namespace
}  // namespace keldrav
