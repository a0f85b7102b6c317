#!/usr/bin/env bash
# Makes the three 60 s streams of the decoder targets (128 kbit/s joint stereo, VBR -V 2, 22.05 kHz
# at 64 kbit/s) from one generated signal and runs mpeg_decoder_bench on them.
#   bench/mpeg/run-decoder-bench.sh [build-dir] [work-folder] [pairs]
set -euo pipefail
build=${1:-build}
work=${2:-${TMPDIR:-/tmp}/morvane-bench}
pairs=${3:-7}
mkdir -p "$work"
src="$work/music-60.wav"
if [[ ! -f "$src" ]]; then
  # Pink noise under two tones, the channels differing a little.
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "anoisesrc=c=pink:r=44100:a=0.15:d=60" -f lavfi -i "sine=f=440:r=44100:d=60" \
    -f lavfi -i "sine=f=1250:r=44100:d=60" \
    -filter_complex "[0][1][2]amix=inputs=3,aformat=channel_layouts=stereo,aeval=val(0)|0.8*val(0)+0.2*sin(2*PI*330*t)" \
    -c:a pcm_s16le "$src"
fi
[[ -f "$work/cbr128-joint.mp3" ]] || lame --quiet -b 128 -m j "$src" "$work/cbr128-joint.mp3"
[[ -f "$work/vbr-v2.mp3" ]] || lame --quiet -V 2 "$src" "$work/vbr-v2.mp3"
[[ -f "$work/22050-64.mp3" ]] || lame --quiet --resample 22.05 -b 64 "$src" "$work/22050-64.mp3"
exec "$build/bench-bin/mpeg_decoder_bench" --pairs "$pairs" \
  "$work/cbr128-joint.mp3" "$work/vbr-v2.mp3" "$work/22050-64.mp3"
