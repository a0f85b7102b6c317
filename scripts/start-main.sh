#!/usr/bin/env bash
# Starts the main program from a build tree. The video player is not built yet; until it is,
# this shows the newest finished program with a window: the visualization host playing the
# Zirkalon effect on a generated music-like signal.
set -euo pipefail
BUILD=${1:-build}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY or WAYLAND_DISPLAY): start this from a desktop session." >&2
  exit 1
fi
exec "$BUILD/bin/visualizations/vishost" --plugin zirkalon --signal music --size 800x600 --window
