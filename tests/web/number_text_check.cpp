// SPDX-License-Identifier: GPL-2.0-or-later
// The number text form as the page's build computes it: the same lines from the native build
// and the web build (whose standard library lacks the floating-point conversions and has them
// from the C library instead) show that both read and write numbers alike. Prints the texts
// of chosen numbers and a digest of many random ones, written and read back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "base/run_time_error.h"
#include "console/number_text.h"

namespace {

std::uint64_t digest = 1469598103934665603ull;

void mix(const std::string& text) {
  for (const unsigned char c : text) {
    digest ^= c;
    digest *= 1099511628211ull;
  }
}

// The text a number is read back as, or the error number its reading raises.
std::string readBack(const std::string& text) {
  try {
    return keldrav::formatNumber(keldrav::parseNumber(text));
  } catch (const keldrav::RunTimeError& error) {
    return "error " + std::to_string(static_cast<int>(error.number));
  }
}

}  // namespace

int main() {
  // Around the edges of float and of double too, where the conversions report a range error.
  const char* const texts[] = {
      "1.5",          "0.1",          "-2.75",    "123456789", "1e30",     "1e38",
      "3.4028235e38", "3.4028236e38", "1e39",     "1e-40",     "1e-50",    "-0",
      "1D10",         "1.234567E+20", "0.000001", "7.0000005", "99999995", "12345678901234567890",
      "1e-7",         "1e308",        "1e309",    "1e-320",    "1e-330",   ".5",
      "5.",           "1e",           "e5",       "+3"};
  for (const char* text : texts) {
    std::printf("%s -> %s\n", text, readBack(text).c_str());
  }
  std::mt19937 random(1993);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int count = 0; count < 200000; ++count) {
    const std::uint32_t pattern = bits(random);
    float value = 0;
    std::memcpy(&value, &pattern, sizeof value);
    if (value != value)
      continue;  // not a number: no text to compare
    const std::string text = keldrav::formatNumber(value);
    mix(text);
    mix(readBack(text));
  }
  std::printf("digest %016llx\n", static_cast<unsigned long long>(digest));
  return 0;
}
