#!/usr/bin/env bash
# The Debian package CPack makes from the build: it holds the program, its desktop entry and
# icon, its manual and manual pages, its copyright file and changelog, and depends on the
# libraries the binary links, found by dpkg-shlibdeps, and on the built-in module's SoundFont;
# it recommends the voice model, and a binary built for the package (POMELUX_USE_FETCHED_VOICE
# off) never looks for the model fetched beside the source.
# Usage: debian_package_test.sh BUILD_DIR APP_ID VERSION FETCHED_VOICE(ON|OFF); exits 77
# (skipped) without dpkg-deb.
set -euo pipefail
build=$1 id=$2 version=$3 fetched=$4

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
            ./usr/share/metainfo/$id.metainfo.xml ./usr/share/mime/packages/$id.xml \
            ./usr/share/pomelux/manual/index.html ./usr/share/man/man1/pomelux.1.gz ./usr/share/man/ja/man1/pomelux.1.gz \
            ./usr/share/doc/pomelux/copyright ./usr/share/doc/pomelux/changelog.gz; do
  grep -q " $file\$" <<<"$contents" || fail "the package holds no $file"
done

grep -qE " \./usr/lib/([^/]+/)?pomelux/pomelux-voice-send\.so\$" <<<"$contents" \
  || fail "the package holds no voice plugin in a private library folder"
grep -qE " \./usr/lib/([^/]+/)?pomelux/pomelux-module\.so\$" <<<"$contents" \
  || fail "the package holds no module library in a private library folder"

depends=$(dpkg-deb --field "$deb" Depends)
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "Depends: $depends"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 librtmidi6 libfluidsynth3 libsoxr0 libsndfile1 fonts-noto-cjk \
               "timgm6mb-soundfont \| fluid-soundfont-gm"; do
  grep -qE "(^|, )$package( |,|\$)" <<<"$depends" || fail "Depends names no $package"
done
recommends=$(dpkg-deb --field "$deb" Recommends)
[[ $recommends == *hts-voice-nitech-jp-atr503-m001* ]] || fail "Recommends names no voice model: $recommends"
[[ $recommends == *qt6-translations-l10n* ]] || fail "Recommends names no Qt translations: $recommends"

dpkg-deb -x "$deb" "$out/tree"
fetched_path=build/voice/usr/share/hts-voice
# The voice is looked for by the module's library.
module=$(find "$out/tree/usr/lib" -name pomelux-module.so)
if [[ ${fetched^^} == OFF ]]; then
  ! grep -q "$fetched_path" "$module" || fail "the packaged program looks for the fetched voice model"
else
  grep -q "$fetched_path" "$module" || fail "a build with the fetched voice does not name it"
fi
