#!/usr/bin/env bash
# Every C++ file of the repository is formatted with its .clang-format.
set -eu
root=${1:-.}
cd "$root"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench fuzz tools -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror $files
echo "every C++ file is formatted"
