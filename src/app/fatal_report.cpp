// SPDX-License-Identifier: GPL-2.0-or-later
// The fatal run-time error report and the catalogue of error texts.
#include "app/fatal_report.h"

#include <array>
#include <cstdio>

#include "base/float_environment.h"
#include "pc/system_output.h"

namespace keldrav {

namespace {

// Turns a raised run-time error into one line of text and writes it to the system's output. The
// error arrives as a number and a step; the number is looked up in a fixed table of texts, and the
// step's value supplies the address part of the line. writeFatalReport is the entry used at the
// program's end and builds on reportLine, which in turn builds on errorText. Nothing here ends the
// program or changes the table.
struct CatalogueEntry {
  ErrorNumber number;
  std::string_view text;
};

// Numbers missing here have no text of their own and report "Unprintable error".
constexpr std::array kCatalogue{
    CatalogueEntry{ErrorNumber::IllegalFunctionCall, "Illegal function call"},
    CatalogueEntry{ErrorNumber::Overflow, "Overflow"},
    CatalogueEntry{ErrorNumber::DivisionByZero, "Division by zero"},
    CatalogueEntry{ErrorNumber::TypeMismatch, "Type mismatch"},
    CatalogueEntry{ErrorNumber::OutOfStringSpace, "Out of string space"},
    CatalogueEntry{ErrorNumber::DeviceTimeout, "Device timeout"},
    CatalogueEntry{ErrorNumber::DeviceFault, "Device fault"},
    CatalogueEntry{ErrorNumber::OutOfPaper, "Out of paper"},
    CatalogueEntry{ErrorNumber::BadFileNameOrNumber, "Bad file name or number"},
    CatalogueEntry{ErrorNumber::FileNotFound, "File not found"},
    CatalogueEntry{ErrorNumber::DeviceIoError, "Device I/O error"},
    CatalogueEntry{ErrorNumber::DiskFull, "Disk full"},
    CatalogueEntry{ErrorNumber::InputPastEndOfFile, "Input past end of file"},
    CatalogueEntry{ErrorNumber::BadFileName, "Bad file name"},
    CatalogueEntry{ErrorNumber::TooManyFiles, "Too many files"},
    CatalogueEntry{ErrorNumber::DeviceUnavailable, "Device unavailable"},
    CatalogueEntry{ErrorNumber::PermissionDenied, "Permission denied"},
    CatalogueEntry{ErrorNumber::DiskNotReady, "Disk not ready"},
    CatalogueEntry{ErrorNumber::DiskMediaError, "Disk-media error"},
    CatalogueEntry{ErrorNumber::PathFileAccessError, "Path/File access error"},
    CatalogueEntry{ErrorNumber::PathNotFound, "Path not found"},
    CatalogueEntry{ErrorNumber::UnprintableError, "Unprintable error"},
};

}  // namespace

// Searches the table from the top and returns a view of a string literal, so the result stays
// valid for the whole run. ErrorNumber::None has no entry and gets the fallback text too.
std::string_view errorText(ErrorNumber number) {
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.number == number)
      return entry.text;
  }
  return "Unprintable error";
}

std::string reportLine(ErrorNumber number, Step step) {
  // Exactly large enough: four hex digits, the colon, four hex digits and the terminating zero
  // make 10. Both values are 16 bits wide, so neither can exceed four digits; SaveWrite gives
  // "0F6B:046B".
  char location[10];
  std::snprintf(location, sizeof location, "%04X:%04X", kMainSegment, static_cast<unsigned>(step));
  std::string line(errorText(number));
  line += " in ";
  line += "module ";
  // The blank ending this piece and the one starting the next together make the two blanks the
  // report line has after the name.
  line += "KELDRAV ";
  line += " at address ";
  line += location;
  return line;
}

void writeFatalReport(const RunTimeError& error) {
  setFloatEnvironment();
  writeSystemText("\r\n" + reportLine(error.number, error.step) + "\r\n");
}

}  // namespace keldrav
