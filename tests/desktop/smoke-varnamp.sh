#!/usr/bin/env bash
# VarnAmp: starts on an MP3, plays it, closes with Alt+F4 and keeps its session.
source "$DESKTOP_LIB"
desk_begin
desk_open varnamp "^Morvane音频播放器" "$MORVANE_FIXTURES/varnamp/two-tones.mp3"
amp=$DESK_PID main=$DESK_WINDOW
sleep 2
desk_expect_alive "$amp" "the player ended while playing"
desk_shot playing
desk_key "$main" alt+F4
desk_wait_exit "$amp" 10 || desk_fail "Alt+F4 did not end the player"
[ "$DESK_EXIT" = 0 ] || desk_fail "exit code $DESK_EXIT"
[ -s "$MORVANE_CONFIG_DIR/audio.ini" ] || desk_fail "audio.ini was not written"
grep -q 'two-tones.mp3' "$MORVANE_CONFIG_DIR/default.m3u" || desk_fail "the list was not kept"
desk_pass
