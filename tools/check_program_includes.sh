#!/usr/bin/env bash
# The program (everything outside src/host) reaches the machine only through Machine: it
# includes no SDL, POSIX or Linux header. And every file of src/ includes only its own folder
# and the folders of lower levels; folders on one level never include each other.
set -eu
root=${1:-.}
bad=$(grep -rnE '#include *[<"](SDL|unistd|fcntl|termios|poll|dirent|pthread|signal\.h|sys/|linux/|asm/|png)' \
  "$root/src" --include='*.h' --include='*.cpp' | grep -v "^$root/src/host/" || true)
if [ -n "$bad" ]; then
  echo "program code includes host headers:"
  echo "$bad"
  exit 1
fi

declare -A level=([base]=0 [pc]=1 [console]=2 [signal]=2 [editor]=3 [playback]=3 [storage]=3
  [app]=4 [host]=5)
upward=""
while IFS= read -r line; do
  file=${line%%:*}
  folder=${file#"$root/src/"}
  folder=${folder%%/*}
  included=$(sed -E 's/.*#include *"([^/"]+)\/.*/\1/' <<<"$line")
  [ -n "${level[$included]+set}" ] || continue
  if [ "$included" != "$folder" ] && [ "${level[$included]}" -ge "${level[$folder]}" ]; then
    upward+="$line"$'\n'
  fi
done < <(grep -rnE '#include *"[^/"]+/' "$root/src" --include='*.h' --include='*.cpp')
if [ -n "$upward" ]; then
  echo "includes of a folder on the same or a higher level:"
  printf '%s' "$upward"
  exit 1
fi
echo "program code includes no host header, and every include goes down the levels"
