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
manual=share/pomelux/manual/index.html
docs=share/doc/pomelux
for file in bin/pomelux "$desktop" "$metainfo" "$mime" "$svg" "$png" "$manual" \
            share/man/man1/pomelux.1.gz share/man/ja/man1/pomelux.1.gz "$docs/copyright" "$docs/changelog.gz"; do
  [[ -f $prefix/$file ]] || fail "$file is not installed"
done
[[ -x $prefix/bin/pomelux ]] || fail "bin/pomelux is not executable"
# The voice's plugin in the program's private library folder, where the program looks beside bin/.
[[ $(find "$prefix/lib" -path '*/pomelux/pomelux-voice-send.so' | wc -l) -eq 1 ]] \
  || fail "pomelux-voice-send.so is not installed once in a private library folder"
# The built-in module's library beside it, loaded when first needed: the program itself needs
# none of the module's libraries, and exports every symbol of its own that the library takes.
module=$(find "$prefix/lib" -path '*/pomelux/pomelux-module.so')
[[ -n $module && $(wc -l <<<"$module") -eq 1 ]] || fail "pomelux-module.so is not installed once in a private library folder"
needed=$(readelf -d "$prefix/bin/pomelux" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in libfluidsynth libsndfile libHTSEngine libsoxr; do
  ! grep -q "^$library\." <<<"$needed" || fail "bin/pomelux needs $library, which only the module's library should"
done
for library in libfluidsynth libsndfile libHTSEngine libsoxr; do
  readelf -d "$module" | grep -q "NEEDED.*\[$library\." || fail "pomelux-module.so does not need $library"
done
exported=$(nm -D --defined-only "$prefix/bin/pomelux" | awk '{ print $3 }' | sort -u)
taken=$(nm -D --undefined-only "$module" | awk '{ print $2 }' | grep 'pomelux' | sort -u)
unresolved=$(comm -23 <(echo "$taken") <(echo "$exported"))
[[ -z $unresolved ]] || fail "the program does not export what its module library takes: $(c++filt <<<"$unresolved")"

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

# The manual's pictures lie beside its page, as the page names them.
pictures=$(grep -o '<img [^>]*src="[^"]*"' "$prefix/$manual" | sed 's/.*src="\([^"]*\)"/\1/')
[[ -n $pictures ]] || fail "the manual shows no picture"
for picture in $pictures; do
  file "$prefix/$(dirname "$manual")/$picture" | grep -q 'PNG image data' || fail "the manual's $picture is not installed"
done

# Each manual page renders as man shows it, without a warning; compressed as Debian wants,
# without a name or a time stamp.
for page in share/man/man1/pomelux.1.gz share/man/ja/man1/pomelux.1.gz; do
  # The gzip header's flags (no FNAME) and its time stamp (zero).
  [[ $(od -An -tu1 -j3 -N1 "$prefix/$page" | tr -d ' ') == 0 ]] || fail "$page carries its file name"
  [[ $(od -An -tu4 -j4 -N4 "$prefix/$page" | tr -d ' ') == 0 ]] || fail "$page carries a time stamp"
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man $page: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/$page" | grep -q -- '--version' || fail "$page names no --version"
  fi
done

# A machine-readable copyright file, and a changelog whose latest entry is this version.
head -1 "$prefix/$docs/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "$docs/copyright is not in the machine-readable format"
latest=$(zcat "$prefix/$docs/changelog.gz" | head -1)
[[ $latest == "pomelux ($version) "* ]] || fail "the changelog's latest entry is '$latest', not version $version"

# The installed program answers without a display.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/pomelux" --version)
[[ $answer == "Pomelux $version" ]] || fail "pomelux --version printed '$answer'"
echo "installed tree in order"
