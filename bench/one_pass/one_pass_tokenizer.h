// SPDX-License-Identifier: GPL-2.0-or-later
// The smallest honest program that reads a key script: one pass over the file, 64 KiB at a
// time, that splits it into its keys (blanks, comments, one key per word and per byte of a
// quoted text) and counts them. The baseline of a key script's reading and of a whole run.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keldrav {

inline bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One pass, a 64 KiB buffer at a time: the keys of the script counted, words as they end.
inline std::uint64_t keysInOnePass(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> buffer(64 * 1024);
  enum class In { Blank, Word, Comment, Quote } in = In::Blank;
  std::uint64_t keys = 0;
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    for (const char c : std::string_view(buffer.data(), static_cast<std::size_t>(got))) {
      switch (in) {
        case In::Blank:
          if (c == '#') {
            in = In::Comment;
          } else if (c == '"') {
            in = In::Quote;
          } else if (!isBlank(c)) {
            in = In::Word;
          }
          break;
        case In::Word:
          if (isBlank(c)) {
            ++keys;
            in = In::Blank;
          }
          break;
        case In::Comment:
          if (c == '\n')
            in = In::Blank;
          break;
        case In::Quote:
          if (c == '"') {
            in = In::Blank;
          } else {
            ++keys;
          }
          break;
      }
    }
  }
  ::close(fd);
  return keys + (in == In::Word ? 1 : 0);
}

}  // namespace keldrav
