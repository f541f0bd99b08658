#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The program (everything outside src/host) reaches the machine only through Machine: it
# includes no SDL, POSIX or Linux header. And every file of src/ includes only its own folder
# and the folders of lower levels in src/levels.txt, the table the build's views are made
# from; folders on one level never include each other. The host's entry, main.cpp, stands
# above every folder.
set -eu
root=${1:-.}
bad=$(grep -rnE '#include *[<"](SDL|unistd|fcntl|termios|poll|dirent|pthread|signal\.h|sys/|linux/|asm/|png)' \
  "$root/src" --include='*.h' --include='*.cpp' | grep -v "^$root/src/host/" || true)
if [ -n "$bad" ]; then
  echo "program code includes host headers:"
  echo "$bad"
  exit 1
fi

declare -A level=()
number=0
while read -r line; do
  line=${line%%#*}
  [ -n "${line// /}" ] || continue
  for folder in $line; do
    level[$folder]=$number
  done
  number=$((number + 1))
done <"$root/src/levels.txt"
top=$number

# Sets found to the folder of the table that holds a path of src/ (a room of the host before
# host itself), or to nothing. A variable rather than a subshell's output: this runs for every
# include of the tree.
folder_of() {
  local path=$1 first second
  first=${path%%/*}
  second=${path#*/}
  second=${second%%/*}
  found=""
  if [ -n "${level[$first/$second]+set}" ]; then
    found="$first/$second"
  elif [ -n "${level[$first]+set}" ]; then
    found="$first"
  fi
}

upward=""
unknown=""
while IFS= read -r line; do
  file=${line%%:*}
  path=${file#"$root/src/"}
  included=${line#*#include*\"}
  included=${included%%\"*}
  folder_of "$included"
  included_folder=$found
  [ -n "$included_folder" ] || continue
  folder_of "$path"
  folder=$found
  own_level=$top
  if [ -n "$folder" ]; then
    own_level=${level[$folder]}
  elif [ "$path" != host/main.cpp ]; then
    unknown+="$file"$'\n'
  fi
  if [ "$included_folder" != "$folder" ] && [ "${level[$included_folder]}" -ge "$own_level" ]; then
    upward+="$line"$'\n'
  fi
done < <(grep -rnE '#include *"[^"]+/' "$root/src" --include='*.h' --include='*.cpp')
if [ -n "$unknown" ]; then
  echo "files in a folder that src/levels.txt does not name:"
  printf '%s' "$unknown" | sort -u
  exit 1
fi
if [ -n "$upward" ]; then
  echo "includes of a folder on the same or a higher level:"
  printf '%s' "$upward"
  exit 1
fi
echo "program code includes no host header, and every include goes down the levels"
