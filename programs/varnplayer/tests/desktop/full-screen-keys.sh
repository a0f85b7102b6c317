#!/usr/bin/env bash
# VarnPlayer: Ctrl+Home puts the video into full screen, from the video window and from the
# main window; Esc, with no click first, leaves it, and the video window comes back at the
# size it had.
source "$DESKTOP_LIB"
desk_begin
desk_open varnplayer "^MorvaneLumora III$" "$MORVANE_FIXTURES/desktop/film.mpg"
player=$DESK_PID main=$DESK_WINDOW
video=$(desk_wait_window "$player" "film\.mpg$") || desk_fail "no video window"
sleep 0.5
before=$(desk_geometry "$video")
desk_log "video window at $before"
for from in video main; do
  desk_key "${!from}" ctrl+Home
  desk_until 5 desk_has_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "Ctrl+Home in the $from window did not enter full screen"
  desk_shot "full-screen-from-$from"
  xdotool key Escape
  desk_until 5 desk_lacks_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "Esc did not leave full screen (entered from the $from window)"
  desk_until 3 desk_has_size "$video" "$before" || desk_fail "the video window came back at $(desk_geometry "$video"), not $before"
done
desk_shot after
desk_expect_alive "$player"
desk_pass
