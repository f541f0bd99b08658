// SPDX-License-Identifier: GPL-2.0-or-later
// The error catalogue, the report line and the closing.
#include "app/fatal_report.h"

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "program_ending.h"

namespace keldrav {
namespace {

// Checks the text given for an error number and the report built around it. errorText and
// reportLine are compared directly with literal strings, while writeFatalReport runs against a
// fake machine whose stdoutText collects the output. The report tests join an error with a step,
// since the text comes from the first and the address from the second.
TEST(ErrorTextTest, CatalogueTextsAndUnprintableNumbers) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {255, "Unprintable error"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorText(static_cast<ErrorNumber>(c.code)), c.text) << c.code;
  // Numbers in the gaps of the table, such as 12 and 15 around 13 and 14, and on both sides of 255
  // share the text of 255.
  for (int code : {1,  8,  12, 15, 17, 18, 21, 22,  23,  26,  28,
                   38, 41, 49, 60, 65, 66, 77, 100, 254, 256, 1000}) {
    EXPECT_EQ(errorText(static_cast<ErrorNumber>(code)), "Unprintable error") << code;
  }
}

TEST(ReportTest, NamesTheModuleAndTheStepsLocation) {
  EXPECT_EQ(reportLine(ErrorNumber::Overflow, Step::PortByte),
            "Overflow in module KELDRAV  at address 0F6B:03C8");
  // The number 100 has no text of its own, yet the step's address is still reported.
  EXPECT_EQ(reportLine(static_cast<ErrorNumber>(100), Step::SetColors),
            "Unprintable error in module KELDRAV  at address 0F6B:0139");
}

TEST(ReportTest, TheReportIsTheLineBetweenLineBreaks) {
  FakeMachine fake;
  fake.consoleStdout = false;
  writeFatalReport({ErrorNumber::FileNotFound, Step::LoadOpen});
  EXPECT_EQ(fake.stdoutText, "\r\nFile not found in module KELDRAV  at address 0F6B:04E9\r\n");
}

}  // namespace
}  // namespace keldrav
