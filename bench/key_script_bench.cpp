// SPDX-License-Identifier: GPL-2.0-or-later
// A key script's whole run (the check before the run, then its keys checked for and taken
// one by one, as the program does) beside the smallest honest program doing the same job: one
// pass over the same file that splits it into its keys (blanks, comments, one key per word and
// per byte of a quoted text) and counts them. Bytes of script per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/machine/key_source.h"
#include "host/script/key_script_source.h"
#include "host/script/script_keyboard.h"
#include "one_pass/one_pass_tokenizer.h"

namespace keldrav {
namespace {

// A script as tests write them: pen strokes on the keypad with waits, menu keys, names typed,
// snapshots and comments.
std::string drawingScript() {
  return "# a stroke in every direction, the playing screen and the menu\n"
         "Esc wait 1\n"
         "Kp6 Kp6 wait 1 Kp9 Kp9 wait 1 Kp8 wait 1 Kp3 Kp3 Kp3 wait 1 Kp2 Kp2 wait 1 Kp4\n"
         "snap drawing\n"
         "Esc wait 1 wait 5 F1 Ctrl-A key:e0:4d Up Down\n"
         "\"s\" Enter \"SINE.TXT\" Enter wait 2 snap menu\n";
}

// Long texts typed with no wait: a key for every byte.
std::string typingScript() {
  return "\"The quick brown fox jumps over the lazy dog 0123456789 times.\" Enter\n";
}

// The script repeated to about 16 MiB, in a file of its own.
class ScriptFile {
 public:
  explicit ScriptFile(const std::string& block) {
    std::string pattern = std::filesystem::temp_directory_path() / "keldrav-bench-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    ::close(fd);
    path_ = pattern;
    std::ofstream file(path_, std::ios::binary);
    for (bytes_ = 0; bytes_ < (std::uint64_t{16} << 20); bytes_ += block.size())
      file << block;
  }
  ~ScriptFile() { std::filesystem::remove(path_); }
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  const std::string& path() const { return path_; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::string path_;
  std::uint64_t bytes_ = 0;
};

void onePassTokenizer(benchmark::State& state, const std::string& block) {
  const ScriptFile script(block);
  for (auto _ : state)
    benchmark::DoNotOptimize(keysInOnePass(script.path()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.bytes()));
}

void wholeScriptRun(benchmark::State& state, const std::string& block) {
  const ScriptFile script(block);
  for (auto _ : state) {
    auto opened = KeyScriptFile::open(script.path());
    if (!opened) {
      state.SkipWithError(opened.error().line.c_str());
      return;
    }
    ScriptKeyboard keyboard(**opened,
                            [](const std::string& name) { benchmark::DoNotOptimize(name.data()); });
    std::uint64_t keys = 0;
    for (KeyState found; (found = keyboard.checkKey(true)) != KeyState::EndOfInput;) {
      if (found == KeyState::Waiting) {
        benchmark::DoNotOptimize(keyboard.takeKey());
        ++keys;
      }
    }
    benchmark::DoNotOptimize(keys);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.bytes()));
}

// The handing over alone: as many keys as the script presses, each checked for and taken by
// itself through the keyboard's interface, from a source that only counts them out. A whole
// run pays this besides its two readings.
class CountedKeys final : public KeySource {
 public:
  explicit CountedKeys(std::uint64_t keys) : left_(keys) {}
  KeyState checkKey(bool /*quiet*/) override {
    return left_ > 0 ? KeyState::Waiting : KeyState::EndOfInput;
  }
  KeyPress takeKey() override {
    --left_;
    return {'k', 0};
  }
  void discardKeys() override { left_ = 0; }

 private:
  std::uint64_t left_;
};

void keysHandedOver(benchmark::State& state, const std::string& block) {
  const ScriptFile script(block);
  const auto events = parseKeyScript(block);
  const auto presses = std::count_if(events->begin(), events->end(), [](const ScriptEvent& event) {
    return event.kind == ScriptEvent::Kind::Press;
  });
  const std::uint64_t count = script.bytes() / block.size() * static_cast<std::uint64_t>(presses);
  for (auto _ : state) {
    CountedKeys counted(count);
    KeySource* source = &counted;
    benchmark::DoNotOptimize(source);  // called as the program calls its keyboard
    std::uint64_t keys = 0;
    for (KeyState found; (found = source->checkKey(true)) != KeyState::EndOfInput;) {
      if (found == KeyState::Waiting) {
        benchmark::DoNotOptimize(source->takeKey());
        ++keys;
      }
    }
    benchmark::DoNotOptimize(keys);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.bytes()));
}

// The check alone, the first of the two readings.
void checkOnly(benchmark::State& state, const std::string& block) {
  const ScriptFile script(block);
  for (auto _ : state)
    benchmark::DoNotOptimize(KeyScriptFile::open(script.path()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.bytes()));
}

BENCHMARK_CAPTURE(onePassTokenizer, drawing, drawingScript())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeScriptRun, drawing, drawingScript())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onePassTokenizer, typing, typingScript())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeScriptRun, typing, typingScript())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(checkOnly, drawing, drawingScript())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(checkOnly, typing, typingScript())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keysHandedOver, drawing, drawingScript())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keysHandedOver, typing, typingScript())->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keldrav
