#!/usr/bin/env bash
# VarnPlayer: a double click on the playing video toggles full screen, on the main window
# opens the options, and on the stopped video window asks for files (in a dialog wide enough for
# its columns).
source "$DESKTOP_LIB"
desk_begin
desk_open varnplayer "^MorvaneLumora III$" "$MORVANE_FIXTURES/desktop/film.mpg"
player=$DESK_PID main=$DESK_WINDOW
video=$(desk_wait_window "$player" "film\.mpg$") || desk_fail "no video window"
desk_double_click "$video" 320 200
desk_until 5 desk_has_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "a double click did not enter full screen"
desk_shot full-screen
desk_double_click "$video" 320 200
desk_until 5 desk_lacks_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "a double click did not leave full screen"
desk_double_click "$main" 380 95  # the skin's background
options=$(desk_wait_window "$player" "^属性设置$" 5) || desk_fail "a double click on the main window opened no options"
read -r _ _ _ height <<<"$(desk_geometry "$options")"
desk_click "$options" 73 $((height - 19))  # "关闭"
desk_until 3 desk_ended_window "$options" || desk_fail "the options stayed open"
desk_click "$main" 101 93  # STOP_FUNCTION
desk_double_click "$video" 160 120
files=$(desk_wait_window "$player" "^打开$" 5) || desk_fail "a double click on the stopped video window asked for no files"
desk_shot open-files
read -r _ _ width _ <<<"$(desk_geometry "$files")"
[ "$width" -ge 800 ] || desk_fail "the file dialog is $width px wide, too narrow for its columns"
desk_key "$files" Escape
desk_expect_alive "$player"
desk_pass
