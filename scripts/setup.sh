#!/usr/bin/env bash
# Installs what building, running and testing Pomelux need on Debian 12, and nothing that is
# already there. Uses sudo when not run as root.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev libgl-dev
  librtmidi-dev
  # the built-in module: a General MIDI synthesiser, its SoundFont and the singing voice's engine
  libfluidsynth-dev timgm6mb-soundfont libhtsengine-dev
  libsoxr-dev  # the voice's recordings resampled to the output's rate
  ladspa-sdk  # the header of the plugin that takes the voice into FluidSynth's reverb and chorus
  libsndfile1-dev  # songs exported as WAV, FLAC or Ogg Vorbis, and the benchmarks' recordings
  libasound2-dev  # to keep ALSA's own complaints off stderr while the module looks for audio
  # Japanese captions, and Qt's own buttons and dialogs in Japanese
  fonts-noto-cjk qt6-translations-l10n
)
# dpkg-shlibdeps finds the package's library dependencies; it needs file. Lintian judges the
# package as Debian's archive would.
packaging=(dpkg-dev file lintian)
if [[ "${1:-}" == "--package" ]]; then
  packages+=("${packaging[@]}")
fi
if [[ "${1:-}" == "--test" ]]; then
  packages+=(
    "${packaging[@]}"
    libgtest-dev libgmock-dev
    jackd2 libjack-jackd2-dev  # a JACK server with the dummy driver for the end-to-end tests
    socat         # pseudo-terminal pairs for the serial tests
    xvfb xauth x11-utils imagemagick  # screenshots of the window
    libxtst-dev   # real X input for the tests on an Xvfb of their own (XTest)
    libxcb1-dev   # the start-up benchmark sees each window mapped on the X root
    midicsv       # an independent reader of the exported Standard MIDI Files
    desktop-file-utils appstream libxml2-utils shared-mime-info  # the installed tree checked by the desktop's own tools
  )
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  # Through env: sudo would drop the variable, and jackd2's realtime question would wait for an answer.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The voice model is not in the main component; it is fetched apart.
"$(dirname "$0")/fetch-voice.sh"
