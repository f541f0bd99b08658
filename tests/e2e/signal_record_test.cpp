// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav-signal's files against keldrav's runs: the WAV export of N passes is what --record
// holds of N passes, and a file brought in loads and plays the bytes it was made of.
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

// A period brought in from another tool's file is a signal file that keldrav loads and plays:
// a CSV of two columns, 598 rows of a square of bytes, plays its 299 bytes.
TEST(SignalRecordTest, AFileBroughtInPlaysInTheProgram) {
  std::string csv = "time,value\n";
  std::string pass;
  for (int row = 0; row < 598; ++row)
    csv += std::to_string(row) + "," + (row < 299 ? "200" : "20") + "\n";
  // Each sample is the mean of its two rows; sample 149 holds rows 298 and 299.
  for (int i = 0; i < 299; ++i)
    pass.push_back(static_cast<char>(i < 149 ? 200 : i == 149 ? 110 : 20));
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(csv.data()),
                                            csv.size());
  const std::string folder = freshDirectory("signals");
  writeFile(folder + "/SQUARE.TXT", textOf(importSignal(bytes, SignalFormat::Csv, Levels::Bytes)));
  const RunResult played = runKeldrav({.script = "wait 1 Esc \"s\" Enter",
                                       .arguments = {folder + "/SQUARE.TXT"},
                                       .record = "port.raw"});
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_EQ(played.record, pass + pass);
}

}  // namespace
}  // namespace keldrav::e2e
