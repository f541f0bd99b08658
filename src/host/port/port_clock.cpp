// The monotonic clock behind port pacing and record flushing.
#include "host/port/port_clock.h"

#include <thread>

namespace keldrav {
namespace {

class SteadyPortClock final : public PortClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void sleepUntil(TimePoint wake) override { std::this_thread::sleep_until(wake); }
};

}  // namespace

std::unique_ptr<PortClock> steadyPortClock() {
  return std::make_unique<SteadyPortClock>();
}

}  // namespace keldrav
