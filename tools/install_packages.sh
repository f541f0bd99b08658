#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages of the named sections (default: run test), only those that are
# missing: apt-get as root, through sudo otherwise.
#   run   building and running keldrav
#   test  the tests, benchmarks and fuzzers, and the checks of the installed files
#   deb   building the Debian package
#   web   building the page (make web) and testing it in headless Chromium (make test-web)
#   i386, arm64  building and testing for that processor (make test-i386, make test-arm64)
set -eu

# Another processor: its compiler, and its libraries from Debian's multiarch archive beside the
# native ones. i386 programs run natively on an x86-64 kernel, arm64 ones under qemu-user.
# pkgconf of the target gives the <triplet>-pkg-config that the toolchain file asks for.
target_packages() {
  case $1 in
    i386) echo g++-i686-linux-gnu ;;
    arm64) echo g++-aarch64-linux-gnu qemu-user ;;
  esac
  echo "pkgconf:$1 libsdl2-dev:$1 libpng-dev:$1 zlib1g-dev:$1 libgtest-dev:$1 libgmock-dev:$1"
}

section_packages() {
  case $1 in
    run)
      echo cmake g++ make pkg-config libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
      ;;
    test)
      echo clang-format googletest libgtest-dev libgmock-dev libbenchmark-dev
      echo xvfb xauth xdotool x11-utils xfonts-base sox bc time
      echo clang libclang-rt-14-dev
      echo desktop-file-utils appstream man-db bash-completion shared-mime-info xdg-utils libglib2.0-bin
      ;;
    deb)
      echo dpkg-dev file lintian
      ;;
    web)
      # The WebAssembly toolchain, the font table tool built for this machine, brotli for the
      # site's precompressed copies, and for the page's tests the headless browser and the test
      # runner's Python.
      echo emscripten cmake make g++ zlib1g-dev console-setup-linux brotli
      echo chromium python3
      ;;
    i386 | arm64)
      target_packages "$1"
      ;;
    *)
      echo "install_packages.sh: no section '$1' (run, test, deb, web, i386, arm64)" >&2
      return 1
      ;;
  esac
}

sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(run test)
packages=()
for section in "${sections[@]}"; do
  listed=$(section_packages "$section")
  read -r -d '' -a more <<<"$listed" || true
  packages+=("${more[@]}")
done

# A package counts as installed in the machine's own architecture (or "all"), or in the one its
# name asks for (name:arch); a copy for another architecture does not count.
native=$(dpkg --print-architecture)
installed() {
  local wanted=$native
  [[ $1 == *:* ]] && wanted=${1##*:}
  dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null |
    grep -qE "^install ok installed ($wanted|all)\$"
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
  dpkg=(dpkg)
else
  apt=(sudo apt-get)
  dpkg=(sudo dpkg)
fi
# Another processor's packages are found once dpkg knows its architecture.
for section in "${sections[@]}"; do
  case $section in
    i386 | arm64)
      dpkg --print-foreign-architectures | grep -qx "$section" ||
        "${dpkg[@]}" --add-architecture "$section"
      ;;
  esac
done
# apt's own lines go to a log, shown only when installing fails.
log=$(mktemp "${TMPDIR:-/tmp}/keldrav-packages.XXXXXX")
trap 'rm -f "$log"' EXIT
if ! { "${apt[@]}" -o DPkg::Lock::Timeout=600 update -qq &&
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log"
  echo "install_packages.sh: installing failed" >&2
  exit 1
fi
