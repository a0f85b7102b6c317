#!/usr/bin/env bash
# VarnPlayer: starts on a clip, plays, pauses with the keyboard, closes with Alt+F4 and
# records a clean end.
source "$DESKTOP_LIB"
desk_begin
desk_open varnplayer "^MorvaneLumora III$" "$MORVANE_FIXTURES/varnplayer/long.mpg"
player=$DESK_PID main=$DESK_WINDOW
video_shown() { [ "$(desk_windows "$player" | wc -l)" -ge 2 ]; }
desk_until 10 video_shown || desk_fail "the video window is missing"
sleep 1
desk_expect_alive "$player" "the player ended while playing"
desk_shot playing
desk_key "$main" space
desk_expect_alive "$player" "the player ended on a key"
desk_key "$main" alt+F4
desk_wait_exit "$player" 10 || desk_fail "Alt+F4 did not end the player"
[ "$DESK_EXIT" = 0 ] || desk_fail "exit code $DESK_EXIT"
grep -q 'SafeEndApp=TRUE' "$MORVANE_CONFIG_DIR/video.ini" || desk_fail "video.ini has no clean end"
desk_pass
