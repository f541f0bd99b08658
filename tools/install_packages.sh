#!/usr/bin/env bash
# Installs the Debian packages that keldrav needs to build, run and test, and only those that
# are missing: apt-get as root, through sudo otherwise.
set -eu
packages=(
  cmake g++ make pkg-config clang-format
  libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool sox bc time
  clang libclang-rt-14-dev
)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
else
  apt=(sudo apt-get)
fi
"${apt[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
