#!/usr/bin/env bash
# The Debian package CPack makes from the build: it holds the program, its desktop entry and
# icon, and depends on the libraries the binary links, found by dpkg-shlibdeps.
# Usage: debian_package_test.sh BUILD_DIR APP_ID VERSION; exits 77 (skipped) without dpkg-deb.
set -euo pipefail
build=$1 id=$2 version=$3

for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool"; exit 77; }
done

fail() { echo "FAILED: $*" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; fail "cpack"; }
packages=("$out"/pomelux_"$version"_*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || fail "no pomelux_${version}_<arch>.deb in $(ls "$out")"
deb=${packages[0]}

contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/pomelux ./usr/share/applications/$id.desktop \
            ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/icons/hicolor/256x256/apps/$id.png \
            ./usr/share/metainfo/$id.metainfo.xml ./usr/share/mime/packages/$id.xml; do
  grep -q " $file\$" <<<"$contents" || fail "the package holds no $file"
done

depends=$(dpkg-deb --field "$deb" Depends)
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "Depends: $depends"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 librtmidi6 fonts-noto-cjk; do
  grep -qE "(^|, )$package( |,|\$)" <<<"$depends" || fail "Depends names no $package"
done
