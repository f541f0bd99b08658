// SPDX-License-Identifier: GPL-2.0-or-later
// Saving and loading through the real binary: the file a save leaves on drive C:, the bytes a
// loaded signal plays, and the report when the file is missing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/keldrav_run.h"
#include "text_helpers.h"

namespace keldrav::e2e {
namespace {

TEST(SaveLoadRunTest, ASaveReplacesTheOldFileWholeUnderItsOwnName) {
  const std::string drive = freshDirectory("drive");
  // Longer than the 1196 bytes of the save (299 times 4), so old bytes left behind would show.
  writeFile(drive + "/Signal.txt", std::string(5000, 'o'));
  const RunResult run =
      runKeldrav({.script = kToMenu + "\"g\" Enter \"signal.txt\" Enter wait 1 Esc Esc wait 1 "
                                      "\"s\" Enter",
                  .drive = drive});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The whole drive is compared, so a second file SIGNAL.TXT beside the old one would fail too.
  EXPECT_EQ(run.drive, (std::map<std::string, std::string>{{"Signal.txt", repeated(" 0 ,", 299)}}));
}

TEST(SaveLoadRunTest, ALoadedSignalPlaysAtOnce) {
  const std::string drive = freshDirectory("drive");
  std::string file;
  std::string expected;
  for (int index = 0; index < 299; ++index) {
    // Index 0 gives -20, which plays as 236; index 8 gives 276, which plays as 20.
    const int value = (index * 37) % 300 - 20;  // -1 plays as 255, 300 and more wrap
    file += std::to_string(value) + "\r\n";
    expected.push_back(static_cast<char>(value & 0xFF));
  }
  writeFile(drive + "/wave.txt", file);
  const RunResult run = runKeldrav(
      {.script = kToMenu + "\"c\" Enter \"WAVE.TXT\" Enter wait 1 snap loaded Esc wait 1 "
                           "\"s\" Enter",
       .drive = drive,
       .record = "port.raw"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string& played = run.record;
  // A shorter record would make the unsigned offset below wrap round.
  ASSERT_GE(played.size(), 299u);
  // Only the last pass is compared, as the way to the menu has already played the empty drawing.
  EXPECT_EQ(played.substr(played.size() - 299), expected);
  const Snapshot loaded = run.snapshot("loaded");
  bool notice = false;
  for (int row = 1; row <= 25; ++row) {
    // Searching back from position 0 makes this a prefix test. The notice shows the name as typed,
    // not as the folder spells it.
    notice = notice || loaded.graphicsRow(row).rfind("Leyendo: WAVE.TXT ", 0) == 0;
  }
  EXPECT_TRUE(notice);
}

TEST(SaveLoadRunTest, LoadingAMissingFileIsFileNotFound) {
  const std::string drive = freshDirectory("drive");
  const RunResult run =
      runKeldrav({.script = kToMenu + "\"c\" Enter \"missing.txt\" Enter", .drive = drive});
  // The status tells the causes apart: a load with its path gone also reports address 04E9, but
  // ends with 76.
  EXPECT_EQ(run.status, 53);
  EXPECT_EQ(run.out, "\r\nFile not found in module KELDRAV  at address 0F6B:04E9\r\n");
}

}  // namespace
}  // namespace keldrav::e2e
