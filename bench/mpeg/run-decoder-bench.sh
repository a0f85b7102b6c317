#!/usr/bin/env bash
# Makes 60 s streams of the decoder's accuracy table (the music-like signal of the test media
# through lame -V 0, -V 2, -V 9, CBR 320 stereo and joint stereo, -V 2 at 32 and 22.05 kHz, and
# a stream with intensity stereo in every frame from the test frame writer) plus CBR 192, CBR
# 128 joint stereo and 22.05 kHz at 64 kbit/s, and runs mpeg_decoder_bench on them.
#   bench/mpeg/run-decoder-bench.sh [build-dir] [work-folder] [pairs] [extra bench options...]
source "$(dirname "$0")/../../tests/fixtures/lib.sh"  # music_signal
build=${1:-build}
work=${2:-${TMPDIR:-/tmp}/morvane-decoder-bench}
pairs=${3:-9}
shift $(( $# < 3 ? $# : 3 ))
mkdir -p "$work"
src="$work/music-60.wav"
[[ -f "$src" ]] || music_signal 60 "$work" "$src"
LAME=(lame --quiet -q 2)
encode() {  # name lame-options...
  local out="$work/$1.mp3"
  shift
  [[ -f "$out" ]] || "${LAME[@]}" "$@" "$src" "$out"
}
encode music_v0 -V 0
encode music_v2 -V 2
encode music_v9 -V 9
encode music_320_stereo -b 320 -m s
encode music_320_joint -b 320 -m j
encode music_32000_v2 --resample 32 -V 2
encode music_22050_v2 --resample 22.05 -V 2
encode music_192 -b 192
encode music_128_joint -b 128 -m j
encode music_22050_64 --resample 22.05 -b 64
# 2400 frames of 1152 samples at 44.1 kHz: about 63 s.
[[ -f "$work/intensity_stereo.mp3" ]] || "$build/bin/write_intensity_stream" "$work/intensity_stereo.mp3" 2400
files=()
for name in music_v0 music_v2 music_v9 music_320_stereo music_320_joint music_32000_v2 music_22050_v2 \
  intensity_stereo music_192 music_128_joint music_22050_64; do
  files+=("$work/$name.mp3")
done
exec "$build/bench-bin/mpeg_decoder_bench" --pairs "$pairs" "$@" "${files[@]}"
