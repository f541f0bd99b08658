#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs a build into a scratch DESTDIR and checks the installed tree as a desktop and a
# packager see it: every file in its place, the desktop entry, the AppStream metadata and the
# man page accepted by their validators, the signal files' MIME type as a desktop finds it, the
# icons at their sizes, the bash completion answering, and the README's headless examples
# working as typed with keldrav on the PATH.
# Usage: tools/check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/keldrav-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "check_install: $*" >&2
  exit 1
}

# Stripped, as make install and the package install it.
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr --strip >/dev/null
usr=$scratch/root/usr
id=org.keldrav.keldrav
sizes=(16 32 48 64 128 256)
docs=share/doc/keldrav
files=(bin/keldrav share/man/man1/keldrav.1.gz share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml share/bash-completion/completions/keldrav
  $docs/copyright $docs/changelog.gz $docs/examples/sine.keys $docs/examples/stop.keys
  $docs/examples/SINE.TXT bin/keldrav-signal share/man/man1/keldrav-signal.1.gz
  share/bash-completion/completions/keldrav-signal $docs/signal-files.md)
for size in "${sizes[@]}"; do
  files+=("share/icons/hicolor/${size}x${size}/apps/keldrav.png")
done
# The desktop module, under the library folder the build was configured with.
module=$(cd "$usr" && find . -name keldrav-desktop.so -path './lib*/keldrav/*' | sed 's|^\./||')
[ -n "$module" ] || fail "not installed: the desktop module keldrav-desktop.so"
files+=("$module")
for file in "${files[@]}"; do
  [ -f "$usr/$file" ] || fail "not installed: $file"
done
installed=$(cd "$usr" && find . -type f | sed 's|^\./||' | sort)
expected=$(printf '%s\n' "${files[@]}" | sort)
[ "$installed" = "$expected" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$installed"))"

# No symbols and no debugging information are left in the binary and the module.
for binary in bin/keldrav bin/keldrav-signal "$module"; do
  sections=$(readelf -S --wide "$usr/$binary")
  ! grep -qE '\.(symtab|debug_[a-z]+) ' <<<"$sections" || fail "$binary is not stripped"
done
# The changelog in Debian's form, its version the program's.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
first=$(zcat "$usr/$docs/changelog.gz" | sed -n 1p)
[ "$first" = "keldrav ($version) unstable; urgency=medium" ] || fail "changelog: $first"

# The installed keldrav, through KELDRAV_TEST_LAUNCHER (split on blanks) for a binary of
# another machine.
read -r -a launcher <<<"${KELDRAV_TEST_LAUNCHER:-}"
installed_keldrav() {
  "${launcher[@]}" "$usr/bin/keldrav" "$@"
}

# The options that --help lists, one a line.
help_options() {
  installed_keldrav --help | grep -E '^  -' | grep -oE -- '--[a-z-]+' | sort -u
}

installed_keldrav --version | grep -qx 'keldrav [0-9.]*' || fail "keldrav --version"

desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$id.metainfo.xml" >"$scratch/as.log" ||
  fail "AppStream metadata: $(cat "$scratch/as.log")"
for page in keldrav keldrav-signal; do
  man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$man_warnings" ] || fail "$page's man page warnings: $man_warnings"
done

# The signal files' MIME type, installed with the desktop entry into a fresh data home and read
# as a desktop reads it (GIO's detection, as xdg-mime uses on GNOME): a signal file is the type
# by its contents, any other text file stays text/plain, and the type alone names keldrav as
# its application, so that text/plain keeps the default it had.
data_home=$scratch/data-home
mkdir -p "$data_home/mime/packages" "$data_home/applications" "$scratch/config"
cp "$usr/share/mime/packages/$id.xml" "$data_home/mime/packages/"
cp "$usr/share/applications/$id.desktop" "$data_home/applications/"
# A command in the data home, with the system's data folders the first argument.
in_data_home() {
  local system=$1
  shift
  env HOME="$scratch" XDG_DATA_HOME="$data_home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_DIRS="$system" XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local "$@"
}
mime_log=$(in_data_home /usr/share update-mime-database "$data_home/mime" 2>&1) &&
  [ -z "$mime_log" ] || fail "the MIME package: $mime_log"
in_data_home /usr/share update-desktop-database "$data_home/applications" ||
  fail "update-desktop-database"
file_type() { in_data_home /usr/share xdg-mime query filetype "$1"; }
# The defaults from the installed entry alone, whatever the machine's own entries claim.
mkdir "$scratch/no-data"
installed_default() { in_data_home "$scratch/no-data" xdg-mime query default "$1"; }
printf 'milk\neggs\n' >"$scratch/list.txt"
printf -- '-3 , 4.5 ,' >"$scratch/NEGATIVE.TXT"
for file in "$usr/$docs/examples/SINE.TXT" "$scratch/NEGATIVE.TXT"; do
  type=$(file_type "$file")
  [ "$type" = application/x-keldrav-signal ] || fail "the MIME type of $(basename "$file"): $type"
done
type=$(file_type "$scratch/list.txt")
[ "$type" = text/plain ] || fail "the MIME type of a text file: $type"
default=$(installed_default application/x-keldrav-signal)
[ "$default" = "$id.desktop" ] || fail "the signal files open with '$default'"
default=$(installed_default text/plain)
[ -z "$default" ] || fail "the entry takes text/plain as $default"

# The icons: PNG files of their own size (the width and height of the PNG header).
for size in "${sizes[@]}"; do
  header=$(od -An -tx1 -j16 -N8 "$usr/share/icons/hicolor/${size}x${size}/apps/keldrav.png" | tr -d ' \n')
  [ "$header" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "icon ${size}x${size} is $header"
done

# The completion, run by bash: options after "--", choices after --video, and every option of
# --help. (OptionDocumentationTest checks the man page, the completion and --help against the
# parser's option table.)
if [ -f /usr/share/bash-completion/bash_completion ]; then
  complete_words() {
    bash -c 'source /usr/share/bash-completion/bash_completion
      source "$0"
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _keldrav keldrav "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
      printf "%s\n" "${COMPREPLY[@]}"' "$usr/share/bash-completion/completions/keldrav" "$@" 2>/dev/null
  }
  [ "$(complete_words keldrav --vid)" = "--video=" ] || fail "completion of --vid"
  [ "$(complete_words keldrav --video '')" = $'window\nnone' ] || fail "completion of --video"
  offered=$(complete_words keldrav --)
  for option in $(help_options); do
    grep -q -- "^$option=\?\$" <<<"$offered" || fail "completion lacks $option"
  done
fi

# keldrav-signal's completion: its verbs, the options of a verb, the values of --levels.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  complete_signal() {
    bash -c 'source /usr/share/bash-completion/bash_completion
      source "$0"
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _keldrav_signal keldrav-signal "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
      printf "%s\n" "${COMPREPLY[@]}"' "$usr/share/bash-completion/completions/keldrav-signal" "$@" 2>/dev/null
  }
  [ "$(complete_signal keldrav-signal c)" = "convert" ] || fail "keldrav-signal's completion of c"
  [ "$(complete_signal keldrav-signal info x --)" = $'--rate=\n--json' ] ||
    fail "keldrav-signal's completion of info's options"
  [ "$(complete_signal keldrav-signal convert x y --levels '')" = $'bytes\ndrawable' ] ||
    fail "keldrav-signal's completion of --levels"
fi
"${launcher[@]}" "$usr/bin/keldrav-signal" --version | grep -qx 'keldrav-signal [0-9.]*' ||
  fail "keldrav-signal --version"

# The README's headless examples, as typed, with the installed keldrav on the PATH.
mkdir -p "$scratch/work" "$scratch/work/snaps"
cp -r "$source_dir/docs" "$scratch/work/docs"
cd "$scratch/work"
if [ ${#launcher[@]} -gt 0 ]; then
  keldrav() { installed_keldrav "$@"; }
else
  export PATH="$usr/bin:$PATH"
fi
keldrav --video=none --keys=docs/sine.keys --record=out.raw --snapshots=snaps ||
  fail "the key script example ends with $?"
[ -s out.raw ] || fail "the key script example recorded nothing"
printf 'x6\e\es\r' | keldrav --video=none --port=none || fail "the standard input example ends with $?"
# The sound card, from the module in its installed place (SDL's disk driver as the card).
printf 'Esc wait 1 Kp6 wait 1 Esc wait 3 Esc Esc "s" Enter\n' >play.keys
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=card.raw keldrav --video=none --port=none --audio \
  --keys=play.keys || fail "a play on the sound card ends with $?"
[ -s card.raw ] || fail "the sound card played nothing"
# keldrav-signal's examples of the README and of its manual, as typed, each after the one
# before it, on the example signal.
mkdir -p "$scratch/signal-bin" "$scratch/signal/docs"
printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${launcher[*]:-}" "$usr/bin/keldrav-signal" \
  >"$scratch/signal-bin/keldrav-signal"
chmod +x "$scratch/signal-bin/keldrav-signal"
signal_examples() {
  grep -E '^keldrav-signal ' "$source_dir/README.md" | sed 's/ *#.*//'
  zcat "$usr/share/man/man1/keldrav-signal.1.gz" | sed -n '/^\.SH EXAMPLES/,/^\.SH [A-Z]/p' |
    sed -n 's/^\.B //p' | sed -e 's/\\-/-/g'
}
[ "$(signal_examples | wc -l)" -ge 6 ] || fail "keldrav-signal's examples: $(signal_examples)"
cp "$source_dir/docs/SINE.TXT" "$scratch/signal/SINE.TXT"
cp "$source_dir/docs/SINE.TXT" "$scratch/signal/docs/SINE.TXT"
while IFS= read -r example; do
  (cd "$scratch/signal" && PATH="$scratch/signal-bin:$PATH" bash -c "$example" >/dev/null) ||
    fail "keldrav-signal's example ends with $?: $example"
done < <(signal_examples)
[ -s "$scratch/signal/WAVE.TXT" ] || fail "keldrav-signal's examples made no signal file"

# The manual's headless examples as written, with the files where the package puts them (here
# under the scratch root) and /tmp in the scratch directory; keldrav on the PATH as a command,
# so that a shell runs it too.
mkdir -p "$scratch/bin" "$scratch/tmp" "$scratch/manual"
printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${launcher[*]:-}" "$usr/bin/keldrav" >"$scratch/bin/keldrav"
chmod +x "$scratch/bin/keldrav"
manual_examples() {
  zcat "$usr/share/man/man1/keldrav.1.gz" | sed -n '/^\.SH EXAMPLES/,/^\.SH [A-Z]/p' |
    sed -n 's/^\.B //p' | sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' |
    grep -e '--video=none'
}
[ "$(manual_examples | wc -l)" -ge 3 ] || fail "the manual's examples: $(manual_examples)"
cd "$scratch/manual"
while IFS= read -r example; do
  run=${example//=\/tmp/=$scratch\/tmp}
  run=${run//\/usr\/share\/doc\/keldrav/$usr\/$docs}
  PATH="$scratch/bin:$PATH" bash -c "$run" >/dev/null || fail "the manual's example ends with $?: $example"
done < <(manual_examples)
[ -s out.raw ] || fail "the manual's key script example recorded nothing"
[ -s "$scratch/tmp/drawing.png" ] || fail "the manual's key script example took no snapshot"
# stop.keys holds the Esc back for 400 passes: 401 passes of the signal after the WAV header,
# and the pad byte of a chunk of odd length.
[ "$(stat -c %s sine.wav)" -eq $((44 + 299 * 401 + 1)) ] ||
  fail "the manual's signal file example recorded $(stat -c %s sine.wav) bytes"
echo "installed tree checked: ${#files[@]} files"
