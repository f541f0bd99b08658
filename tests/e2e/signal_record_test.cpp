// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav-signal's WAV export of N passes is what keldrav's --record of the same signal
// playing N passes holds: the same header and bytes, with a sampler chunk after them.
#include <gtest/gtest.h>

#include <string>

#include "e2e/keldrav_run.h"
#include "host/signal_formats/signal_samples.h"
#include "host/signal_formats/wav_format.h"

namespace keldrav::e2e {
namespace {

TEST(SignalRecordTest, TheWavExportOfNPassesIsTheRecordOfNPasses) {
  const std::string folder = freshDirectory("signals");
  writeFile(folder + "/SINE.TXT", textOf(drawnSine()));
  const struct {
    unsigned passes;
    unsigned rate;
  } cases[] = {{1, 44100}, {2, 8000}, {5, 44100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passes);
    // Each key check that finds nothing plays one more pass before the Esc.
    const std::string script = "wait " + std::to_string(c.passes - 1) + " Esc \"s\" Enter";
    const RunResult played =
        runKeldrav({.script = script,
                    .arguments = {folder + "/SINE.TXT", "--rate=" + std::to_string(c.rate)},
                    .record = "record.wav"});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string exported =
        exportSignal(drawnSine(), SignalFormat::Wav, {.rate = c.rate, .passes = c.passes});
    ASSERT_GT(exported.size(), played.record.size());
    // The RIFF size counts the sampler chunk too; all else is the record's, byte for byte.
    std::string record = played.record;
    record.replace(kWavRiffSizeOffset, 4, exported.substr(kWavRiffSizeOffset, 4));
    EXPECT_EQ(exported.substr(0, record.size()), record);
    EXPECT_EQ(exported.substr(record.size(), 4), "smpl");
    EXPECT_EQ(played.record.size(), kWavHeaderSize + (c.passes * kPassLength + 1) / 2 * 2);
  }
}

}  // namespace
}  // namespace keldrav::e2e
