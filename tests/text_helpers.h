// SPDX-License-Identifier: GPL-2.0-or-later
// Small text helpers shared by the tests, fuzz targets and benchmarks.
#pragma once

#include <string>
#include <string_view>

namespace keldrav {

// The text said the given number of times, one after the other.
inline std::string repeated(std::string_view text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<std::size_t>(times > 0 ? times : 0));
  for (int index = 0; index < times; ++index)
    out += text;
  return out;
}

// A test name made from a case's text: letters and digits stay, blanks, '-', ':', '.' and ','
// become '_', any other byte its code as "x" and two hex digits; an empty text is "Empty".
inline std::string nameOfText(std::string_view text) {
  if (text.empty())
    return "Empty";
  std::string name;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name.push_back(c);
    } else if (std::string_view(" -:.,").find(c) != std::string_view::npos) {
      name.push_back('_');
    } else {
      constexpr std::string_view kDigits = "0123456789ABCDEF";
      name += {'x', kDigits[byte >> 4], kDigits[byte & 15]};
    }
  }
  return name;
}

// The name generator of a table whose cases carry their own name in a field "name".
struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace keldrav
