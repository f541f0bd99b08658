// The end-to-end harness.
#include "e2e/keldrav_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/font.h"

namespace keldrav::e2e {

namespace {

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

}  // namespace

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> keldravCommand(const std::string& binary) {
  std::vector<std::string> words;
  std::istringstream launcher(KELDRAV_LAUNCHER);
  for (std::string word; launcher >> word;)
    words.push_back(word);
  words.push_back(binary);
  return words;
}

RunResult runKeldrav(const RunOptions& options) {
  RunResult result;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/')
      c = '_';
  }
  result.dir = (std::filesystem::temp_directory_path() / "keldrav-e2e" / name).string();
  std::filesystem::remove_all(result.dir);
  std::filesystem::create_directories(result.dir);
  std::string command = "cd " + shellQuoted(result.dir) + " &&";
  for (const std::string& setting : options.environment) {
    const std::size_t equals = setting.find('=');
    command += " " + setting.substr(0, equals) + "=" + shellQuoted(setting.substr(equals + 1));
  }
  for (const std::string& word : keldravCommand())
    command += " " + shellQuoted(word);
  command += " --video=none --port=none --snapshots=.";
  if (!options.redirectStdin) {
    writeFile(result.dir + "/keys.txt", options.script);
    command += " --keys=keys.txt";
  }
  for (const std::string& argument : options.arguments)
    command += " " + shellQuoted(argument);
  if (options.redirectStdin) {
    writeFile(result.dir + "/stdin.bin", options.stdinText);
    command += " <stdin.bin";
  } else {
    command += " </dev/null";
  }
  command += " >stdout.txt 2>stderr.txt";
  const int waited = std::system(command.c_str());
  result.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
  result.out = readFile(result.dir + "/stdout.txt");
  result.err = readFile(result.dir + "/stderr.txt");
  return result;
}

Snapshot readSnapshot(const std::string& path) {
  Snapshot snapshot;
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line, "keldrav-screen 1") << path;
  std::vector<std::string>* rows = nullptr;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (rows != nullptr && key != "attrs") {
      rows->push_back(line);
      continue;
    }
    if (key == "mode")
      words >> snapshot.mode;
    if (key == "border")
      words >> snapshot.border;
    if (key == "background")
      words >> snapshot.background;
    if (key == "bright")
      words >> snapshot.bright;
    if (key == "palette")
      words >> snapshot.palette;
    if (key == "cursor")
      words >> snapshot.cursorRow >> snapshot.cursorColumn;
    if (key == "chars")
      rows = &snapshot.chars;
    if (key == "attrs")
      rows = &snapshot.attrs;
    if (key == "pixels")
      rows = &snapshot.pixels;
  }
  return snapshot;
}

std::string Snapshot::graphicsRow(int row) const {
  std::string text;
  for (int column = 1; column <= 40; ++column) {
    char found = '?';
    for (int code = 32; code < 256 && found == '?'; ++code) {
      const Glyph& shape = glyph(static_cast<std::uint8_t>(code));
      bool same = true;
      for (int y = 0; y < 8 && same; ++y) {
        for (int x = 0; x < 8 && same; ++x) {
          const bool set = (shape[y] >> (7 - x)) & 1;
          same = pixel((column - 1) * 8 + x, (row - 1) * 8 + y) == (set ? 3 : 0);
        }
      }
      if (same)
        found = static_cast<char>(code);
    }
    text.push_back(found);
  }
  return text;
}

}  // namespace keldrav::e2e
