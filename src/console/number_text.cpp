// SPDX-License-Identifier: GPL-2.0-or-later
// The number text form: writing a single-precision value as text, and reading a number back
// from text one byte at a time.
#include "console/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/run_time_error.h"
#include "console/decimal_conversions.h"
#include "console/screen.h"

namespace keldrav {

namespace {

// The processor's default not-a-number: negative, only the top fraction bit set.
constexpr std::uint32_t kIndefinite = 0xFFC00000;

// The smallest magnitude that rounds beyond the largest single-precision value: halfway
// between that value and 2^128; the tie goes up, since the largest value's last bit is odd.
constexpr double kFloatOverflow = 0x1.ffffffp127;

// The 7-digit form of a finite, non-zero magnitude: the digits without trailing zeros and
// the count of digits before the decimal point.
struct SevenDigits {
  std::string digits;
  int pointPosition;
};

SevenDigits sevenDigits(float magnitude) {
  // 16 significant digits of the exact value, as "d.ddddddddddddddde+x".
  std::array<char, 32> text{};
  const auto printed =
      writeScientific(text.data(), text.data() + text.size(), static_cast<double>(magnitude), 15);
  std::string digits(1, text[0]);
  digits.append(text.data() + 2, 15);
  const char* exponentText = text.data() + 18;  // past the 'e'
  if (*exponentText == '+') {
    ++exponentText;
  }
  int exponent = 0;
  std::from_chars(exponentText, printed.ptr, exponent);

  // Round to 7 by the eighth digit alone, whatever the digits after it are.
  const bool roundUp = digits[7] >= '5';
  digits.resize(7);
  int pointPosition = exponent + 1;
  if (roundUp) {
    int i = 6;
    while (i >= 0 && digits[i] == '9') {
      digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      ++digits[i];
    } else {
      digits = "1";
      ++pointPosition;
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  return {digits, pointPosition};
}

std::string fixedBody(const SevenDigits& number) {
  const int n = static_cast<int>(number.digits.size());
  const int p = number.pointPosition;
  if (p <= 0)
    return "." + std::string(-p, '0') + number.digits;
  if (p < n)
    return number.digits.substr(0, p) + "." + number.digits.substr(p);
  return number.digits + std::string(p - n, '0');
}

std::string exponentBody(const SevenDigits& number) {
  std::string body(1, number.digits[0]);
  if (number.digits.size() > 1)
    body += "." + number.digits.substr(1);
  const int exponent = number.pointPosition - 1;
  body += exponent < 0 ? "E-" : "E+";
  const int magnitude = std::abs(exponent);
  if (magnitude < 10)
    body += '0';
  body += std::to_string(magnitude);
  return body;
}

std::string numberBody(float magnitude) {
  if (std::isinf(magnitude))
    return "1.#INF";
  if (std::isnan(magnitude))
    return "1.#NAN";
  if (magnitude == 0.0f)
    return "0";
  const SevenDigits number = sevenDigits(magnitude);
  const int exponent = number.pointPosition - static_cast<int>(number.digits.size());
  if (number.pointPosition <= 7 && exponent >= -7)
    return fixedBody(number);
  return exponentBody(number);
}

bool isSkippedInDecimal(std::uint8_t byte) {
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

int digitValue(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9')
    return byte - '0';
  if (byte >= 'A' && byte <= 'F')
    return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f')
    return byte - 'a' + 10;
  return -1;
}

// The type marks % and & take whole numbers of their range only.
void checkTypeMark(char mark, bool whole, double value) {
  if (mark == '%' && !(whole && value >= -32768.0 && value <= 32767.0)) {
    raiseError(ErrorNumber::TypeMismatch, Step::LoadNumber);
  }
  if (mark == '&' && !(whole && value >= -2147483648.0 && value <= 2147483647.0)) {
    raiseError(ErrorNumber::TypeMismatch, Step::LoadNumber);
  }
}

}  // namespace

std::string formatNumber(float value) {
  // The sign follows the sign bit, except that a zero of either sign gets the blank.
  const bool minus = std::signbit(value) && !(value == 0.0f);
  std::string text(1, minus ? '-' : ' ');
  if (floatBits(value) == kIndefinite) {
    text += "1.#IND";
  } else {
    text += numberBody(std::fabs(value));
  }
  text += ' ';
  return text;
}

void printNumber(float value, bool lineBreak) {
  printText(formatNumber(value), lineBreak);
}

float parseNumber(std::string_view text) {
  NumberParser parser;
  for (char c : text)
    parser.feed(static_cast<std::uint8_t>(c));
  return parser.finish();
}

void NumberParser::feed(std::uint8_t byte) {
  switch (phase_) {
    case Phase::Leading:
      if (byte == ' ' || byte == '\t' || byte == '\n')
        return;
      if (byte == '&') {
        radix_ = 8;
        phase_ = Phase::BasePrefix;
        return;
      }
      phase_ = Phase::Sign;
      feedDecimal(byte);
      return;
    case Phase::BasePrefix:
    case Phase::BaseSign:
    case Phase::BaseDigits:
      feedBase(byte);
      return;
    case Phase::Sign:
    case Phase::Mantissa:
    case Phase::ExponentSign:
    case Phase::ExponentDigits:
      feedDecimal(byte);
      return;
    case Phase::Ended:
      return;
  }
}

void NumberParser::feedBase(std::uint8_t byte) {
  switch (phase_) {
    case Phase::BasePrefix:
      phase_ = Phase::BaseSign;
      if (byte == 'H' || byte == 'h') {
        radix_ = 16;
        return;
      }
      if (byte == 'O' || byte == 'o')
        return;
      // Any other character is already the octal part.
      [[fallthrough]];
    case Phase::BaseSign:
      phase_ = Phase::BaseDigits;
      if (byte == '+' || byte == '-') {
        negative_ = byte == '-';
        return;
      }
      [[fallthrough]];
    case Phase::BaseDigits: {
      const int digit = digitValue(byte);
      if (digit < 0 || static_cast<std::uint32_t>(digit) >= radix_) {
        end(byte);
        return;
      }
      // Unsigned arithmetic keeps the low 32 bits of a longer number.
      bits_ = bits_ * radix_ + static_cast<std::uint32_t>(digit);
      return;
    }
    default:
      return;
  }
}

void NumberParser::feedDecimal(std::uint8_t byte) {
  if (isSkippedInDecimal(byte))
    return;
  const bool isDigit = byte >= '0' && byte <= '9';
  switch (phase_) {
    case Phase::Sign:
      phase_ = Phase::Mantissa;
      if (byte == '+' || byte == '-') {
        negative_ = byte == '-';
        return;
      }
      [[fallthrough]];
    case Phase::Mantissa:
      if (isDigit) {
        addMantissaDigit(byte - '0');
      } else if (byte == '.' && !seenPoint_) {
        seenPoint_ = true;
      } else if (byte == 'E' || byte == 'e' || byte == 'D' || byte == 'd') {
        seenExponent_ = true;
        phase_ = Phase::ExponentSign;
      } else {
        end(byte);  // a second point ends the number too
      }
      return;
    case Phase::ExponentSign:
      phase_ = Phase::ExponentDigits;
      if (byte == '+' || byte == '-') {
        exponentNegative_ = byte == '-';
        return;
      }
      [[fallthrough]];
    case Phase::ExponentDigits:
      if (isDigit) {
        exponent_ = std::min(exponent_ * 10 + (byte - '0'), kShiftLimit);
      } else {
        end(byte);
      }
      return;
    default:
      return;
  }
}

void NumberParser::addMantissaDigit(int digit) {
  if (digitCount_ == 0 && digit == 0) {
    // A leading zero only counts for its place after the point.
    if (seenPoint_ && pointShift_ > -kShiftLimit)
      --pointShift_;
    return;
  }
  if (digitCount_ < kSignificantDigits) {
    digits_[digitCount_++] = static_cast<char>('0' + digit);
    if (seenPoint_)
      --pointShift_;
  } else if (!seenPoint_ && pointShift_ < kShiftLimit) {
    ++pointShift_;
  }
}

void NumberParser::end(std::uint8_t byte) {
  if (byte == '!' || byte == '#' || byte == '%' || byte == '&')
    typeMark_ = static_cast<char>(byte);
  phase_ = Phase::Ended;
}

float NumberParser::finish() const {
  return radix_ != 0 ? baseValue() : decimalValue();
}

float NumberParser::baseValue() const {
  // 16 bits or fewer: a 16-bit two's-complement number, else a 32-bit one.
  double value =
      bits_ <= 0xFFFF ? static_cast<std::int16_t>(bits_) : static_cast<std::int32_t>(bits_);
  if (negative_)
    value = -value;
  checkTypeMark(typeMark_, true, value);
  return value == 0.0 ? 0.0f : static_cast<float>(value);
}

float NumberParser::decimalValue() const {
  const bool whole = !seenPoint_ && !seenExponent_;
  if (digitCount_ == 0) {
    checkTypeMark(typeMark_, whole, 0.0);
    return 0.0f;
  }

  // The magnitude lies in [10^(order-1), 10^order); far outside the double range there is
  // no need to ask the conversion.
  const std::int64_t shift = pointShift_ + (exponentNegative_ ? -exponent_ : exponent_);
  const std::int64_t order = digitCount_ + shift;
  double magnitude = 0.0;
  bool overflow = order > 310;
  if (!overflow && order >= -330) {
    // The kept digits and the exponent, correctly rounded to double, whatever the locale.
    std::array<char, kSignificantDigits + 24> text{};
    char* last = std::copy_n(digits_.begin(), digitCount_, text.begin());
    *last++ = 'e';
    last = std::to_chars(last, text.data() + text.size(), shift).ptr;
    const auto [ptr, error] = readDouble(text.data(), last, magnitude);
    if (error == std::errc::result_out_of_range) {
      overflow = order > 0;
      magnitude = 0.0;
    }
    if (!std::isfinite(magnitude))
      overflow = true;
  }

  const double signedMagnitude = negative_ ? -magnitude : magnitude;
  checkTypeMark(typeMark_, whole && !overflow, signedMagnitude);
  if (overflow || magnitude >= kFloatOverflow)
    raiseError(ErrorNumber::Overflow, Step::LoadNumber);

  const float value = static_cast<float>(magnitude);
  if (value == 0.0f)
    return 0.0f;  // an underflow to zero keeps no sign
  return negative_ ? -value : value;
}

}  // namespace keldrav
