#!/usr/bin/env bash
# The program (everything outside src/host) reaches the machine only through Machine: it
# includes no SDL, POSIX or Linux header.
set -eu
root=${1:-.}
bad=$(grep -rnE '#include *[<"](SDL|unistd|fcntl|termios|poll|dirent|pthread|signal\.h|sys/|linux/|asm/|png)' \
  "$root/src" --include='*.h' --include='*.cpp' | grep -v "^$root/src/host/" || true)
if [ -n "$bad" ]; then
  echo "program code includes host headers:"
  echo "$bad"
  exit 1
fi
echo "program code includes no host header"
