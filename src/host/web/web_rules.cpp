// SPDX-License-Identifier: GPL-2.0-or-later
// The host's rules, given to the page's script.
#include "host/web/web_rules.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <array>
#include <string>

#include "base/program_end.h"
#include "host/drive/dos_drive.h"
#include "host/drive/loadable_name.h"
#include "host/machine/port_samples.h"
#include "host/process/start_result.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE unsigned keldrav_sample_rate() {
  return keldrav::kDefaultPortRate;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* keldrav_wav_header(std::uint32_t bytes) {
  // Static, because the pointer is read after the return; the next call overwrites the same bytes,
  // so a header to be kept must be copied.
  static std::array<std::uint8_t, keldrav::kWavHeaderSize> header;
  header = keldrav::wavHeader(keldrav::kDefaultPortRate, bytes);
  return header.data();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* keldrav_sample_levels(unsigned volume) {
  static std::array<std::uint8_t, 256> levels;
  // The table is indexed by the port byte itself and rebuilt on each call, so a change of volume
  // needs a new call.
  for (unsigned value = 0; value < levels.size(); ++value)
    levels[value] = keldrav::sampleLevel(static_cast<std::uint8_t>(value), volume);
  return levels.data();
}

EMSCRIPTEN_KEEPALIVE const char* keldrav_name_problem(const char* name) {
  static std::string problem;
  // The pointer returned holds only until the next call, which may move or rewrite the text.
  problem = keldrav::loadableName(name).problem;
  return problem.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* keldrav_drive_entry(const char* directory, const char* name) {
  static std::string entry;
  // Cleared first, so that each early or failed way out returns "" and not the name found by an
  // earlier call.
  entry.clear();
  const keldrav::LoadableName loadable = keldrav::loadableName(name);
  if (!loadable.dosName)
    return entry.c_str();
  const std::string found = keldrav::hostEntryFor(directory, *loadable.dosName);
  struct stat status {};
  // The name found must also be a regular file on the host: a directory, or a name with nothing
  // behind it, leaves the entry empty.
  if (::stat((std::string(directory) + "/" + found).c_str(), &status) == 0 &&
      S_ISREG(status.st_mode)) {
    entry = found;
  }
  return entry.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* keldrav_end_sentence(int status) {
  static std::string sentence;
  // The statuses with a meaning of their own are tested first; whatever is left is reported as a
  // run-time error number.
  if (status == 0) {
    sentence = "The program has ended: S at the menu. Start again to draw a new signal.";
  } else if (status == keldrav::kBreakStatus) {
    sentence = "The program was stopped by Ctrl-C or Ctrl-Break in an answer line.";
  } else if (status == keldrav::StartError::kUsage) {
    sentence = "The page could not start the program (status 2): the notice says why.";
  } else {
    sentence = "The program stopped on run-time error " + std::to_string(status) + ".";
  }
  return sentence.c_str();
}
}
