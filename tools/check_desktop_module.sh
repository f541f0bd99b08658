#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks that keldrav stands apart from its desktop module: keldrav itself needs neither SDL nor
# X11 (a headless run must not load them), and every name of keldrav's own that the module
# uses is one that keldrav exports, so that the module loads whenever a window or the sound
# card is used.
# Usage: tools/check_desktop_module.sh BUILD_DIR
set -euo pipefail
build=$1
keldrav=$build/keldrav
module=$build/keldrav-desktop.so
status=0

if needed=$(readelf -d "$keldrav" | grep -E 'NEEDED.*(SDL|X11)'); then
  echo "keldrav itself needs the desktop's libraries:"
  echo "$needed"
  status=1
fi

missing=$(comm -23 \
  <(nm -D --undefined-only "$module" | awk '{print $2}' | grep 7keldrav | sort -u) \
  <(nm -D --defined-only "$keldrav" | awk '{print $3}' | sort -u))
if [ -n "$missing" ]; then
  echo "names the desktop module uses that keldrav does not export:"
  c++filt <<<"$missing"
  status=1
fi
exit $status
