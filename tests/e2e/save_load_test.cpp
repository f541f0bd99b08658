// Saving and loading through the real binary: the file a save leaves on drive C:, the bytes a
// loaded signal plays, and the report when the file is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/keldrav_run.h"

namespace keldrav::e2e {
namespace {

// A drive C: of the test's own, made before the run.
std::string freshDrive() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "keldrav-e2e-drive" /
                                    (std::string(test->test_suite_name()) + "." + test->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int index = 0; index < times; ++index)
    out += text;
  return out;
}

TEST(SaveLoadRunTest, ASaveReplacesTheOldFileWholeUnderItsOwnName) {
  const std::string drive = freshDrive();
  writeFile(drive + "/Signal.txt", std::string(5000, 'o'));
  const RunResult run =
      runKeldrav({.script = kToMenu + "\"g\" Enter \"signal.txt\" Enter wait 1 Esc Esc wait 1 "
                                      "\"s\" Enter",
                  .arguments = {"--drive=" + drive}});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(readFile(drive + "/Signal.txt"), repeated(" 0 ,", 299));
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(drive)) {
    entries.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"Signal.txt"});
}

TEST(SaveLoadRunTest, ALoadedSignalPlaysAtOnce) {
  const std::string drive = freshDrive();
  std::string file;
  std::string expected;
  for (int index = 0; index < 299; ++index) {
    const int value = (index * 37) % 300 - 20;  // -1 plays as 255, 300 and more wrap
    file += std::to_string(value) + "\r\n";
    expected.push_back(static_cast<char>(value & 0xFF));
  }
  writeFile(drive + "/wave.txt", file);
  const RunResult run = runKeldrav(
      {.script = kToMenu + "\"c\" Enter \"WAVE.TXT\" Enter wait 1 snap loaded Esc wait 1 "
                           "\"s\" Enter",
       .arguments = {"--drive=" + drive, "--record=port.raw"}});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string played = readFile(run.dir + "/port.raw");
  ASSERT_GE(played.size(), 299u);
  EXPECT_EQ(played.substr(played.size() - 299), expected);
  const Snapshot loaded = readSnapshot(run.dir + "/loaded.txt");
  bool notice = false;
  for (int row = 1; row <= 25; ++row) {
    notice = notice || loaded.graphicsRow(row).rfind("Leyendo: WAVE.TXT ", 0) == 0;
  }
  EXPECT_TRUE(notice);
}

TEST(SaveLoadRunTest, LoadingAMissingFileIsFileNotFound) {
  const std::string drive = freshDrive();
  const RunResult run = runKeldrav(
      {.script = kToMenu + "\"c\" Enter \"missing.txt\" Enter", .arguments = {"--drive=" + drive}});
  EXPECT_EQ(run.status, 53);
  EXPECT_EQ(run.out, "\r\nFile not found in module KELDRAV  at address 0F6B:04E9\r\n");
}

}  // namespace
}  // namespace keldrav::e2e
