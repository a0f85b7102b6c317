#!/usr/bin/env bash
# VarnPlayer with "播放视频文件时自动全屏显示": every film goes full screen, and a film a second
# start hands over while the window is full screen keeps it full screen (the whole screen, no
# menu bar); Esc then leaves it at the new film's size.
source "$DESKTOP_LIB"
desk_begin
printf '[MAIN_SETUP]\nPlayAutoFullScr=TRUE\n' >"$MORVANE_CONFIG_DIR/video.ini"
desk_open varnplayer "^MorvaneLumora III$" "$MORVANE_FIXTURES/desktop/film-cif.mpg"
player=$DESK_PID
video=$(desk_wait_window "$player" "film-cif\.mpg$") || desk_fail "no video window"
desk_until 5 desk_has_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "the first film did not go full screen"
screen=$(desk_geometry "$video")
shows() { [[ "$(desk_title "$video")" == *"$1" ]]; }

desk_start varnplayer "$MORVANE_FIXTURES/desktop/film.mpg"
desk_wait_exit "$DESK_PID" 10 || desk_fail "the second start did not end"
desk_until 10 shows /film.mpg || desk_fail "the handed-over film did not open"
# A new medium used to drop the window out of full screen a moment after its title changed.
if desk_until 2 desk_lacks_state "$video" _NET_WM_STATE_FULLSCREEN; then
  desk_fail "the window left full screen for the handed-over film"
fi
desk_has_size "$video" "$screen" || desk_fail "full screen at $(desk_geometry "$video"), not the screen's $screen"
desk_shot handed-over
desk_key "$video" Escape
desk_until 5 desk_lacks_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "Esc did not leave full screen"
desk_until 3 desk_has_width "$video" 640 || desk_fail "left full screen at $(desk_geometry "$video"), not the film's width 640"
desk_shot windowed

desk_start varnplayer "$MORVANE_FIXTURES/desktop/film-cif.mpg"
desk_wait_exit "$DESK_PID" 10 || desk_fail "the third start did not end"
desk_until 10 shows /film-cif.mpg || desk_fail "the third film did not open"
desk_until 5 desk_has_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "the next film did not go full screen"
desk_expect_alive "$player"
desk_pass
