// SPDX-License-Identifier: GPL-2.0-or-later
// The conversions the number text form is built on: a float's bits, a double in scientific form
// with a given precision, and decimal text correctly rounded to a double. They are the standard
// library's own where it has them; the web toolchain's standard library (libc++ before 14 and
// 20) lacks some, and there the C library's correctly rounded conversions stand in.
#pragma once

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace keldrav {

inline std::uint32_t floatBits(float value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  return __builtin_bit_cast(std::uint32_t, value);
#else
  return std::bit_cast<std::uint32_t>(value);
#endif
}

// The scientific form with `precision` digits after the point, as "%.*e" writes it.
inline std::to_chars_result writeScientific(char* first, char* last, double value, int precision) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%.*e", precision, value);
  if (length < 0 || length >= static_cast<int>(sizeof text) || length > last - first)
    return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<std::size_t>(length));
  return {first + length, std::errc{}};
#else
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
#endif
}

// A decimal number, its exponent included, correctly rounded to a double; out of range when it
// overflows or underflows a double, leaving `value` as it was.
inline std::from_chars_result readDouble(const char* first, const char* last, double& value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 20000
  const std::string text(first, last);
  if (text.empty() || text[0] == ' ' || text[0] == '+' || text[0] == '\t' || text[0] == '\n')
    return {first, std::errc::invalid_argument};
  char* end = nullptr;
  errno = 0;
  const double converted = std::strtod(text.c_str(), &end);
  if (end == text.c_str())
    return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE)
    return {stop, std::errc::result_out_of_range};
  value = converted;
  return {stop, std::errc{}};
#else
  return std::from_chars(first, last, value);
#endif
}

}  // namespace keldrav
