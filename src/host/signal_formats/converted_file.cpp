// SPDX-License-Identifier: GPL-2.0-or-later
// A conversion's steps, each refusal naming its file.
#include "host/signal_formats/converted_file.h"

#include "app/fatal_report.h"

namespace keldrav {

// The number follows errorText's words in parentheses, as in " (error 6)" for a number 6, so the
// cause stays a single line.
std::string loadRefusalCause(ErrorNumber number) {
  return std::string(errorText(number)) + " (error " + std::to_string(static_cast<int>(number)) +
         ")";
}

// The shift turns bytes into whole MiB: 64 << 20 bytes reads as 64.
std::string tooLargeCause() {
  return "larger than " + std::to_string(kLargestImport >> 20) +
         " MiB, more than a period of any signal needs";
}

SampleBuffer signalOfFile(const std::string& file, std::span<const std::uint8_t> bytes,
                          SignalFormat format, Levels levels) {
  // The size is checked before any parsing. A signal file is exempt and goes straight to its
  // reader.
  if (format != SignalFormat::Text && bytes.size() > kLargestImport)
    throw SignalRefusal{file, tooLargeCause()};
  // Both kinds of refusal that importSignal can throw leave signalNamed as a SignalRefusal naming
  // this file.
  return signalNamed(file, [&] { return importSignal(bytes, format, levels); });
}

PassBytes passNamed(const std::string& file, const SampleBuffer& signal) {
  try {
    return playedPass(signal);
  } catch (const SignalFormatError& error) {
    throw SignalRefusal{file, error.what()};
  }
}

std::string convertedFile(const std::string& in, const SampleBuffer& signal, const std::string& out,
                          SignalFormat format, const ExportSettings& settings) {
  // A save keeps any sample; the other formats hold the bytes a pass plays.
  if (format != SignalFormat::Text)
    (void)passNamed(in, signal);
  // For the other formats the pass has already played, so a refusal from here on is charged to the
  // output file.
  try {
    return exportSignal(signal, format, settings);
  } catch (const SignalFormatError& error) {
    throw SignalRefusal{out, error.what()};
  }
}

}  // namespace keldrav
