#!/usr/bin/env bash
# Builds and starts the main program from a build tree: the video player, in its skinned
# window, playing a demo clip that is generated here once (a test picture with a tone, 30 s).
set -euo pipefail
BUILD=${1:-build}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY or WAYLAND_DISPLAY): start this from a desktop session." >&2
  exit 1
fi
cmake --build "$BUILD" --target varnplayer >/dev/null
demo="$BUILD/demo/demo.mpg"
if [ ! -s "$demo" ]; then
  mkdir -p "$(dirname "$demo")"
  ffmpeg -loglevel error -y \
    -f lavfi -i "testsrc=size=352x288:rate=25:duration=30" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" \
    -c:v mpeg1video -b:v 1500k -c:a mp2 -b:a 192k -f mpeg "$demo.part"
  mv "$demo.part" "$demo"
fi
exec "$BUILD/bin/varnplayer" "$(realpath "$demo")"
