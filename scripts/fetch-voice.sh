#!/usr/bin/env bash
# Fetches the HTS voice model of the built-in module into build/voice/ when the system has none.
# The model is in Debian's contrib component, which the machine's own sources may not carry: a
# private apt configuration (its own sources list, lists and cache under build/voice/apt) fetches
# the package, and dpkg-deb unpacks it; nothing of the machine's apt setup is read or changed.
set -euo pipefail
cd "$(dirname "$0")/.."

package=hts-voice-nitech-jp-atr503-m001
model=usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice
target=build/voice

[[ -f "/$model" || -f "$target/$model" ]] && exit 0

apt_dir=$target/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/download"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm contrib" \
  >"$apt_dir/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$PWD/$apt_dir/sources.list"
  -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$PWD/$apt_dir/lists"
  -o "Dir::Cache=$PWD/$apt_dir/cache"
  -o Debug::NoLocking=1
  # Our own folders: apt's unprivileged download user could not write into them.
  -o APT::Sandbox::User=root
)
echo "Fetching the voice model ($package) from Debian's contrib component"
apt-get "${apt_options[@]}" -qq update
(cd "$apt_dir/download" && apt-get "${apt_options[@]}" -qq download "$package")
dpkg-deb -x "$apt_dir/download/${package}"_*.deb "$target"
[[ -f "$target/$model" ]] || { echo "the voice model is not in the package" >&2; exit 1; }
