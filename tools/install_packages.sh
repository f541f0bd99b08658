#!/usr/bin/env bash
# Installs the Debian packages of the named sections (default: run test), only those that are
# missing: apt-get as root, through sudo otherwise.
#   run   building and running keldrav
#   test  the tests, benchmarks and fuzzers, and the checks of the installed files
#   deb   building the Debian package
set -eu

section_packages() {
  case $1 in
    run)
      echo cmake g++ make pkg-config libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
      ;;
    test)
      echo clang-format googletest libgtest-dev libgmock-dev libbenchmark-dev
      echo xvfb xauth xdotool sox bc time
      echo clang libclang-rt-14-dev
      echo desktop-file-utils appstream man-db bash-completion
      ;;
    deb)
      echo dpkg-dev file
      ;;
    *)
      echo "install_packages.sh: no section '$1' (run, test, deb)" >&2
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
else
  apt=(sudo apt-get)
fi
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
