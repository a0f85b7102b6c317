#!/usr/bin/env bash
# Installs every Debian 12 package the suite needs to build, run and test.
# Run as root (or through sudo). Safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git clang libclang-rt-14-dev lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # platform/disc
  libudev-dev libcdio-dev libcdio-paranoia-dev libiso9660-dev libdvdnav-dev libdvdread-dev
  # platform/ui
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libxkbcommon-dev libxcb1-dev fonts-wqy-microhei desktop-file-utils shared-mime-info
  # the power-off test runs a private message bus
  dbus-daemon
  # platform/media and platform/audio
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libfluidsynth-dev timgm6mb-soundfont libasound2-dev libpulse-dev
  # ripper
  libmp3lame-dev
  # visualization host: sound files fed to the plug-ins
  libsndfile1-dev
  # test fixtures and oracles
  ffmpeg sox lame twolame mpg123 libmpg123-dev dvdauthor vcdimager genisoimage libcdio-utils
  xvfb xauth python3 file
  # the test script ends its background passes by their process trees (pgrep)
  procps
  # the desktop test pass: window manager, tray host, X input and screenshots
  openbox trayer xdotool x11-utils imagemagick
  # benchmark references; the DVD player's language names beyond its own table
  mpv iso-codes cd-paranoia
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
