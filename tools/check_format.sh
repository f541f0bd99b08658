#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every C++ file of the repository is formatted with its .clang-format, and every source file
# (C, C++, scripts, CMake, the page) names its licence in one of its first two lines.
set -eu
root=${1:-.}
cd "$root"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench fuzz tools -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror $files
echo "every C++ file is formatted"
sources=$(git ls-files '*.cpp' '*.h' '*.c' '*.js' '*.html' '*.sh' '*.py' '*.cmake' \
  'CMakeLists.txt' 'Makefile' '.ci/run' 2>/dev/null || true)
missing=0
for file in $sources; do
  if ! head -2 "$file" | grep -q 'SPDX-License-Identifier: '; then
    echo "$file: no SPDX-License-Identifier line at its top"
    missing=1
  fi
done
[ "$missing" = 0 ] || exit 1
echo "every source file names its licence"
