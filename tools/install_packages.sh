#!/usr/bin/env bash
# Installs the Debian packages that keldrav needs to build, run and test, and only those that
# are missing: apt-get as root, through sudo otherwise.
#   tools/install_packages.sh          the native build
#   tools/install_packages.sh i386     the cross build for 32-bit PCs (make test-i386)
#   tools/install_packages.sh arm64    the cross build for 64-bit ARM (make test-arm64)
set -eu
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get -o DPkg::Lock::Timeout=600)
  dpkg=(dpkg)
else
  apt=(sudo apt-get -o DPkg::Lock::Timeout=600)
  dpkg=(sudo dpkg)
fi

# Another processor: its compiler, and its libraries from Debian's multiarch archive beside the
# native ones. i386 programs run natively on an x86-64 kernel; arm64 ones under qemu-user.
target_packages() {
  local arch=$1
  case "$arch" in
    i386) packages=(g++-i686-linux-gnu) ;;
    arm64) packages=(g++-aarch64-linux-gnu qemu-user) ;;
    *)
      echo "unknown target: $arch (i386 or arm64)" >&2
      exit 2
      ;;
  esac
  # pkgconf of the target gives the <triplet>-pkg-config that the toolchain file asks.
  packages+=("pkgconf:$arch" "libsdl2-dev:$arch" "libpng-dev:$arch" "zlib1g-dev:$arch"
    "libgtest-dev:$arch" "libgmock-dev:$arch")
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${dpkg[@]}" --add-architecture "$arch"
  fi
}

packages=(
  cmake g++ make pkg-config clang-format
  libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool sox bc time
  clang libclang-rt-14-dev
)
[ $# -eq 0 ] || target_packages "$1"
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
"${apt[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
