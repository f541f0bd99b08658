#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The README's two pictures: the snapshots of a headless run of docs/sine.keys, enlarged to
# 4:3 as the window shows them and PrtSc saves them (docs/drawing.png, docs/playing.png).
# Usage: tools/make_doc_pictures.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/keldrav-pictures.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$build/keldrav" --video=none --port=none --keys="$source_dir/docs/sine.keys" --snapshots="$scratch"
for name in drawing playing; do
  "$build/enlarge_picture" "$scratch/$name.png" "$source_dir/docs/$name.png"
done
echo "written: docs/drawing.png docs/playing.png"
