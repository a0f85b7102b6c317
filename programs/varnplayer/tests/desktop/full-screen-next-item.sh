#!/usr/bin/env bash
# VarnPlayer: a two-item .vpl list opened with "打开文件" plays full screen; at the end of the
# first film (352 x 288, sought close to its end) the player moves on to the second (640 x 360)
# on its own, and the window stays full screen with the new picture fitted to the screen; Esc
# then leaves full screen at the second film's size.
source "$DESKTOP_LIB"
desk_begin
printf '[MAIN_SETUP]\nSeekGotoSec=25\n' >"$MORVANE_CONFIG_DIR/video.ini"
list=$DESK_HOME/two.vpl
printf '%s\n' "$MORVANE_FIXTURES/desktop/film-cif.mpg" "$MORVANE_FIXTURES/desktop/film.mpg" >"$list"
desk_open varnplayer "^MorvaneLumora III$"
player=$DESK_PID main=$DESK_WINDOW
desk_key "$main" alt+o
desk_wait_window "$player" "^打开$" 5 >/dev/null || desk_fail "Alt+O asked for no files"
desk_type "$list"
xdotool key Return
video=$(desk_wait_window "$player" "film-cif\.mpg$") || desk_fail "the list's first film did not play"
desk_key "$video" ctrl+Home
desk_until 5 desk_has_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "Ctrl+Home did not enter full screen"
screen=$(desk_geometry "$video")
# 352 x 288 fills the screen's height; 640 x 360 leaves black bands above and below.
band_is_black() { [ "$(desk_pixel 700 60)" = "#000000" ]; }
band_shows_film() { ! band_is_black; }
shows() { [[ "$(desk_title "$video")" == *"$1" ]]; }
desk_until 5 band_shows_film || desk_fail "the first film does not fill the screen's height"
desk_shot first

desk_key "$video" ctrl+Next  # 25 s on: the first film ends a few seconds later
desk_until 30 shows /film.mpg || desk_fail "the list did not move on to its second film"
desk_holds 2 desk_has_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "the window left full screen for the list's next film"
desk_has_size "$video" "$screen" || desk_fail "full screen at $(desk_geometry "$video"), not the screen's $screen"
desk_until 5 band_is_black || desk_fail "the second film is not fitted to the screen (no black band above it)"
desk_shot second
xdotool key Escape
desk_until 5 desk_lacks_state "$video" _NET_WM_STATE_FULLSCREEN || desk_fail "Esc did not leave full screen"
desk_until 3 desk_has_width "$video" 640 || desk_fail "left full screen at $(desk_geometry "$video"), not the film's width 640"
desk_shot windowed
desk_expect_alive "$player"
desk_pass
