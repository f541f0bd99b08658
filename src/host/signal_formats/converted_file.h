// SPDX-License-Identifier: GPL-2.0-or-later
// A conversion as keldrav-signal convert makes it, for the command and the page alike, and its
// refusals: the file refused, named as it was given, and the cause, in the one line that the
// command prints and the page shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/run_time_error.h"
#include "host/signal_formats/format_error.h"
#include "host/signal_formats/signal_conversion.h"

namespace keldrav {

// The largest file of another tool's that is brought in: more than a period of any signal needs.
inline constexpr std::size_t kLargestImport = std::size_t{64} << 20;

struct SignalRefusal {
  std::string file;
  std::string cause;
  std::string line() const { return file + ": " + cause; }
};

// The cause told of a file that the program's load refuses: its run-time error in the
// program's words, with the error's number.
std::string loadRefusalCause(ErrorNumber number);
// The cause told of a file larger than kLargestImport.
std::string tooLargeCause();

// The signal that read() reads from the file: its refusal (the program's run-time error, or a
// SignalFormatError) thrown as a SignalRefusal naming the file.
template <class Read>
SampleBuffer signalNamed(const std::string& file, Read&& read) {
  try {
    return read();
  } catch (const RunTimeError& error) {
    throw SignalRefusal{file, loadRefusalCause(error.number)};
  } catch (const SignalFormatError& error) {
    throw SignalRefusal{file, error.what()};
  }
}

// A whole file in memory, of the format, as a signal; a SignalRefusal naming it.
SampleBuffer signalOfFile(const std::string& file, std::span<const std::uint8_t> bytes,
                          SignalFormat format, Levels levels);

// The bytes one pass of the signal plays; a SignalRefusal naming the file it came from.
PassBytes passNamed(const std::string& file, const SampleBuffer& signal);

// The signal of the file `in` as the file `out` of the format: for every format but the
// program's own, its pass must play. A SignalRefusal naming in, or out for settings the format
// does not take.
std::string convertedFile(const std::string& in, const SampleBuffer& signal, const std::string& out,
                          SignalFormat format, const ExportSettings& settings);

}  // namespace keldrav
