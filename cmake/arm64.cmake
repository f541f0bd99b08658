# SPDX-License-Identifier: GPL-2.0-or-later
# 64-bit ARM (arm64, as on a Raspberry Pi 3 or later with a 64-bit system): Debian's aarch64
# cross compiler and the arm64 multiarch libraries. The font tool, the test discovery and the
# tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
# The programs run on the arm64 multiarch system under /, whose loader belongs to its C library
# and to the libraries built against it. The cross compiler's root (/usr/aarch64-linux-gnu) has a
# loader of another glibc build: beside the multiarch libc it leaves every fork hanging.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64 -L /)
