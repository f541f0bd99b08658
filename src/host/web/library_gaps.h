// The C++20 library calls that the web toolchain's standard library (libc++ 13) lacks and the
// program uses: std::bit_cast and the floating-point conversions of <charconv>. Forced into
// every file of the web build; the C library's correctly rounded conversions stand in for them.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
                is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}

// The scientific form with the given precision, as printf's %.*e writes it.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
  if (format != chars_format::scientific)
    return {last, errc::invalid_argument};
  char text[64];
  const int length = snprintf(text, sizeof text, "%.*e", precision, value);
  if (length < 0 || length >= static_cast<int>(sizeof text) || length > last - first)
    return {last, errc::value_too_large};
  memcpy(first, text, static_cast<size_t>(length));
  return {first + length, errc{}};
}

}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 20000
namespace std {

// A decimal number, its exponent included, correctly rounded as strtod does; out of range
// when it overflows or underflows a double, leaving value as it was.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  const string text(first, last);
  if (text.empty() || text[0] == ' ' || text[0] == '+' || text[0] == '\t' || text[0] == '\n')
    return {first, errc::invalid_argument};
  char* end = nullptr;
  errno = 0;
  const double converted = strtod(text.c_str(), &end);
  if (end == text.c_str())
    return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE)
    return {stop, errc::result_out_of_range};
  value = converted;
  return {stop, errc{}};
}

}  // namespace std
#endif
