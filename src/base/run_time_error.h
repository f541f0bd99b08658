// SPDX-License-Identifier: GPL-2.0-or-later
// The program's run-time errors: their numbers, the steps that raise them, and the raise
// itself. The report is written where the program ends.
#pragma once

#include <cstdint>

namespace keldrav {

// The run-time error numbers the program knows, with the texts of their report.
enum class ErrorNumber : std::uint16_t {
  None = 0,  // no error: a file service succeeded
  IllegalFunctionCall = 5,
  Overflow = 6,
  DivisionByZero = 11,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
  UnprintableError = 255,
};

// Every step of the program that can raise an error, with its own location (the offset; the
// segment is the one code segment of the main routine). Two steps never share a location.
enum class Step : std::uint16_t {
  SetGraphicsMode = 0x0127,
  SetColors = 0x0139,
  MoveCursor = 0x014E,
  DrawLine = 0x0162,
  DrawBox = 0x0175,
  MenuAnswer = 0x0210,
  LabelRow = 0x02A4,
  PenIndex = 0x0351,
  PortByte = 0x03C8,
  SaveName = 0x0442,
  SaveOpen = 0x0457,
  SaveWrite = 0x046B,
  SaveClose = 0x047E,
  LoadName = 0x04D3,
  LoadOpen = 0x04E9,
  LoadRead = 0x04FC,
  LoadNumber = 0x0508,
  LoadClose = 0x0512,
};

inline constexpr std::uint16_t kMainSegment = 0x0F6B;

// A raised error on its way to the program's end, where it is reported.
struct RunTimeError {
  ErrorNumber number = ErrorNumber::None;
  Step step{};
  friend bool operator==(const RunTimeError&, const RunTimeError&) = default;
};

// Ends the program with the error: unwinds to the entry, which writes the report.
[[noreturn]] void raiseError(ErrorNumber number, Step step);

}  // namespace keldrav
