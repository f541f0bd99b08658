#!/usr/bin/env bash
# Installs the Debian packages that keldrav needs to build, run and test, and only those that
# are missing: apt-get as root, through sudo otherwise.
# Usage: tools/install_packages.sh [web]   (web: what make web and make test-web need instead)
set -eu
packages=(
  cmake g++ make pkg-config clang-format
  libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool sox bc time
  clang libclang-rt-14-dev
)
# The page: the WebAssembly toolchain, the font table tool built for this machine, and for
# make test-web the headless browser and the test runner's Python.
web_packages=(
  emscripten cmake make g++ zlib1g-dev console-setup-linux
  chromium python3
)
if [ "${1:-}" = web ]; then
  packages=("${web_packages[@]}")
fi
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
# Other installs may be running: wait for the package lock rather than fail.
"${apt[@]}" -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${apt[@]}" -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "${missing[@]}"
