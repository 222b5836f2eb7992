#!/usr/bin/env bash
# The tree `cmake --install` makes in a fresh prefix: the program and what a desktop needs to list
# it, show its icon, open songs with it and match its window, each file passing the validator of
# the tool that reads it.
# Usage: installed_tree_test.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 id=$2 version=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAILED: $*" >&2; exit 1; }

desktop=share/applications/$id.desktop
metainfo=share/metainfo/$id.metainfo.xml
mime=share/mime/packages/$id.xml
svg=share/icons/hicolor/scalable/apps/$id.svg
png=share/icons/hicolor/256x256/apps/$id.png
for file in bin/pomelux "$desktop" "$metainfo" "$mime" "$svg" "$png"; do
  [[ -f $prefix/$file ]] || fail "$file is not installed"
done
[[ -x $prefix/bin/pomelux ]] || fail "bin/pomelux is not executable"

desktop-file-validate "$prefix/$desktop" || fail "desktop-file-validate $desktop"
for line in "Name=Pomelux" "Exec=pomelux %f" "Icon=$id" "Categories=AudioVideo;Audio;Midi;" \
            "MimeType=application/x-pomelux-song;" "StartupWMClass=Pomelux"; do
  grep -qxF "$line" "$prefix/$desktop" || fail "$desktop has no line '$line'"
done
for key in "GenericName[ja]" "Comment[ja]" GenericName Comment; do
  awk -F= -v key="$key" '$1 == key && $2 != "" { found = 1 } END { exit !found }' "$prefix/$desktop" \
    || fail "$desktop has no $key"
done

appstreamcli validate --no-net --pedantic "$prefix/$metainfo" || fail "appstreamcli validate $metainfo"
# The metadata, the desktop entry and the icon together, as a software centre reads them.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"

xmllint --noout "$prefix/$mime" "$prefix/$svg" || fail "xmllint"
# The desktop's MIME database built from the file alone gives *.kns to the song type.
XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime"
grep -q '^[0-9]*:application/x-pomelux-song:\*\.kns$' "$prefix/share/mime/globs2" \
  || fail "the MIME database does not map *.kns to application/x-pomelux-song"

file "$prefix/$png" | grep -q 'PNG image data, 256 x 256' || fail "$png is not a 256 px PNG"

# The installed program answers without a display.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/pomelux" --version)
[[ $answer == "Pomelux $version" ]] || fail "pomelux --version printed '$answer'"
echo "installed tree in order"
