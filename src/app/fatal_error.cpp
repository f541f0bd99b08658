// The fatal run-time error report and the catalogue of error texts.
#include "app/fatal_error.h"

#include <array>
#include <cstdio>

#include "app/float_environment.h"
#include "app/program_end.h"
#include "console/system_output.h"

namespace keldrav {

namespace {

// Turns an error number and the step that failed into a one-line report, writes it and ends the
// program by an exception. The text comes from a constant table of these entries, the address from
// the step, and the throw follows the write.
struct CatalogueEntry {
  std::uint16_t code;
  std::string_view text;
};

// Numbers missing here have no text of their own and report "Unprintable error".
constexpr std::array kCatalogue{
    CatalogueEntry{5, "Illegal function call"},
    CatalogueEntry{6, "Overflow"},
    CatalogueEntry{11, "Division by zero"},
    CatalogueEntry{13, "Type mismatch"},
    CatalogueEntry{14, "Out of string space"},
    CatalogueEntry{24, "Device timeout"},
    CatalogueEntry{25, "Device fault"},
    CatalogueEntry{27, "Out of paper"},
    CatalogueEntry{52, "Bad file name or number"},
    CatalogueEntry{53, "File not found"},
    CatalogueEntry{57, "Device I/O error"},
    CatalogueEntry{61, "Disk full"},
    CatalogueEntry{62, "Input past end of file"},
    CatalogueEntry{64, "Bad file name"},
    CatalogueEntry{67, "Too many files"},
    CatalogueEntry{68, "Device unavailable"},
    CatalogueEntry{70, "Permission denied"},
    CatalogueEntry{71, "Disk not ready"},
    CatalogueEntry{72, "Disk-media error"},
    CatalogueEntry{75, "Path/File access error"},
    CatalogueEntry{76, "Path not found"},
    CatalogueEntry{255, "Unprintable error"},
};

}  // namespace

// The view returned points at a string literal, so it stays valid for the whole run.
std::string_view errorText(std::uint16_t code) {
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.code == code)
      return entry.text;
  }
  return "Unprintable error";
}

std::string reportLine(std::uint16_t code, Step step) {
  // Four digits, a colon, four digits and the NUL: both numbers have 16 bits, so %04X gives
  // exactly four digits.
  char location[10];
  std::snprintf(location, sizeof location, "%04X:%04X", kMainSegment, static_cast<unsigned>(step));
  std::string line(errorText(code));
  line += " in ";
  line += "module ";
  // This trailing blank and the next piece's leading one make two blanks before "at".
  line += "KELDRAV ";
  line += " at address ";
  line += location;
  return line;
}

void fatalError(std::uint16_t code, Step step) {
  setFloatEnvironment();
  writeSystemText("\r\n" + reportLine(code, step) + "\r\n");
  // Throwing keeps the noreturn promise; a caller that catches everything would stop the ending
  // here.
  throw ProgramEnd{code, true};
}

}  // namespace keldrav
