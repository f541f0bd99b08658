# SPDX-License-Identifier: GPL-2.0-or-later
# 32-bit PCs (i386): Debian's i686 compiler and the i386 multiarch libraries. An x86-64 kernel
# runs i386 programs as they are, so the build is not counted as cross-compiling: the font tool
# and the tests run natively.
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(PKG_CONFIG_EXECUTABLE i686-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for i386")
# Floating point in SSE2 registers at the width of each type. The x87 unit would keep
# intermediate results at extended precision, and the number text, the 16-bit rounding and the
# port bytes would differ from the 64-bit build. The build needs a processor with SSE2.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
