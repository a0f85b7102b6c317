#!/usr/bin/env bash
# VarnPlayer: Esc leaves full screen however it was entered and whichever control holds the
# focus: after a double click on the picture (the engine's picture then holds the video
# window's focus), and after Ctrl+Home in the main window with a skin control focused.
source "$DESKTOP_LIB"
desk_begin
desk_open varnplayer "^MorvaneLumora III$" "$MORVANE_FIXTURES/desktop/film.mpg"
player=$DESK_PID main=$DESK_WINDOW
video=$(desk_wait_window "$player" "film\.mpg$") || desk_fail "no video window"
desk_until 5 desk_has_width "$video" 640 || desk_fail "the video window was not sized for the film"
before=$(desk_geometry "$video")
desk_double_click "$video" 320 200
desk_until 5 desk_has_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "a double click did not enter full screen"
desk_shot double-clicked
xdotool key Escape
desk_until 5 desk_lacks_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "Esc after a double click on the picture did not leave full screen"
desk_until 3 desk_has_size "$video" "$before" || desk_fail "the video window came back at $(desk_geometry "$video"), not $before"
desk_click "$main" 282 41  # the volume bar takes the main window's focus
desk_key "$main" ctrl+Home
desk_until 5 desk_has_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "Ctrl+Home with the volume bar focused did not enter full screen"
xdotool key Escape
desk_until 5 desk_lacks_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "Esc did not leave full screen entered from the main window"
desk_expect_alive "$player"
desk_pass
