#!/usr/bin/env bash
# Installs into a temporary prefix, checks that every file is where the
# desktop looks for it and that the desktop files validate, then starts the
# installed program under Xvfb with the emulated keyboard: it must take its
# skin and data from the prefix, not from the source tree.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tarn-install-XXXXXX")
pid=
xpid=
cleanup() {
  if [[ -n "$pid" ]]; then kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [[ -n "$xpid" ]]; then kill -TERM "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.tarn.Tarn
expected=(
  bin/tarn bin/tarn-vkbd bin/tarn-audio
  share/tarn/skin/res.xml share/tarn/skin/XML/main.xml share/tarn/skin/lan_en.xml
  share/tarn/DefaultData/Language.config share/tarn/DefaultData/keyboard.Json
  lib/udev/rules.d/70-tarn.rules
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/tarn.1
)
for size in 16 24 32 48 64 128 256 512; do expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for file in "${expected[@]}"; do [[ -f "$prefix/$file" ]] || fail "not installed: $file"; done
[[ -x "$prefix/bin/tarn" && -x "$prefix/bin/tarn-vkbd" && -x "$prefix/bin/tarn-audio" ]] || fail "programs not executable"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "metainfo does not validate: $(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml")"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "desktop entry names another icon"
for modalias in 'usb:v320Fp5055d\*' 'usb:v320Fp5088d\*'; do
  grep -q "<modalias>$modalias</modalias>" "$prefix/share/metainfo/$id.metainfo.xml" || fail "no modalias $modalias"
done
for size in 16 48 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "$size x $size" || fail "icon $size is not ${size}px"
done
man -l "$prefix/share/man/man1/tarn.1" >/dev/null 2>&1 || fail "man page does not format"

# The installed program, away from the build and the source tree.
env -u DISPLAY -u TARN_DATA_DIR "$prefix/bin/tarn" --version | grep -q '^tarn [0-9]' || fail "--version"

mkdir -p "$work/run" "$work/data" "$work/config"
chmod 700 "$work/run"
log=$work/tarn.log
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
xpid=$!
for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
env -u TARN_DATA_DIR -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=":$(cat "$work/display")" \
  XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TARN_DEBUG=1 \
  "$prefix/bin/tarn" --virtual-keyboard=cable >"$log" 2>&1 &
pid=$!
found=0
for _ in $(seq 1 300); do
  if grep -q '添加一个键盘设备' "$log"; then found=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[[ $found -eq 1 ]] || fail "the installed program found no keyboard: $(cat "$log")"
grep -qx "program folder: $prefix/bin/../share/tarn/" "$log" || fail "program folder: $(grep 'program folder' "$log")"
! grep -q 'not built' "$log" || fail "a layout was not found: $(grep 'not built' "$log")"
[[ -f "$work/data/Tarn/keyboard/ProfileList.ini" ]] || fail "no profile list from the installed default data"
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2>/dev/null || fail "the installed program did not end on SIGTERM"
wait "$pid" || fail "the installed program ended with $?"
pid=
echo "installed layout and program: ok"
