#!/usr/bin/env bash
# Builds the Debian package from this build tree and checks it: the file
# list, the maintainer scripts, a dependency for every library the programs
# link, that the unpacked program runs, and that apt can resolve it.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarn-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/out/tarn_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "no single tarn_*.deb: ${debs[*]}"
deb=${debs[0]}
[[ $(basename "$deb") =~ ^tarn_[0-9.]+_$(dpkg --print-architecture)\.deb$ ]] || fail "package name $(basename "$deb")"

id=org.tarn.Tarn
list=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
  /usr/bin/tarn /usr/bin/tarn-vkbd /usr/bin/tarn-audio
  /usr/share/tarn/skin/res.xml /usr/share/tarn/DefaultData/Language.config
  /usr/lib/udev/rules.d/70-tarn.rules
  /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/$id.svg /usr/share/icons/hicolor/48x48/apps/$id.png
  /usr/share/man/man1/tarn.1
)
for file in "${expected[@]}"; do grep -qx "$file" <<<"$list" || fail "not in the package: $file"; done
outside=$(grep -v -e '^/usr/' -e '^/$' <<<"$list" || true)
[[ -z "$outside" ]] || fail "files outside /usr: $outside"

dpkg-deb -e "$deb" "$work/control"
grep -q 'udevadm control --reload' "$work/control/postinst" || fail "postinst does not reload udev"
[[ -x "$work/control/postinst" ]] || fail "postinst not executable"

# Every shared library the programs link belongs to a package the
# dependencies name.
depends=$(dpkg-deb -f "$deb" Depends)
# One package name a line, versions and alternatives' bars left out.
depend_names=$(tr ',|' '\n\n' <<<"$depends" | awk 'NF {print $1}')
dpkg-deb -x "$deb" "$work/root"
# Read once into a file: a reader that stops early would end the writer with
# SIGPIPE, which pipefail takes for a failure.
ldconfig -p >"$work/ldcache"
for program in tarn tarn-vkbd tarn-audio; do
  for lib in $(objdump -p "$work/root/usr/bin/$program" | awk '/NEEDED/ {print $2}'); do
    path=$(awk -v lib="$lib" '$1 == lib && /x86-64|x32|AArch64/ {print $NF; exit}' "$work/ldcache")
    [[ -n "$path" ]] || path=$(awk -v lib="$lib" '$1 == lib {print $NF; exit}' "$work/ldcache")
    [[ -n "$path" ]] || fail "$lib of $program not found"
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)
    package=${owner%%:*}
    [[ -n "$package" ]] || fail "no package owns $path"
    grep -Fqx "$package" <<<"$depend_names" || fail "$program links $lib ($package), Depends: $depends"
  done
done

version=$(env -u DISPLAY -u TARN_DATA_DIR "$work/root/usr/bin/tarn" --version) || fail "unpacked tarn --version failed"
grep -q '^tarn [0-9]' <<<"$version" || fail "unpacked tarn --version: $version"

simulated=$(apt-get install --simulate "$deb" 2>&1) || fail "apt cannot install it: $simulated"
grep -q '^Inst tarn ' <<<"$simulated" || fail "apt would not install tarn: $simulated"
echo "package: ok ($(basename "$deb"), Depends: $depends)"
