#!/usr/bin/env bash
# VarnPlayer's advanced options page as a user works it: an out-of-range picture choice shows as
# "9 画面" and is kept, the seek-step field steps with its arrows, and a step out of range is
# refused in a message titled with the program's name. The about box opens from the main
# window's menu.
source "$DESKTOP_LIB"
desk_begin
settings=$MORVANE_CONFIG_DIR/video.ini
printf '[MAIN_SETUP]\nSubPicPlayNum=7\nSeekGotoSec=10\n' >"$settings"
desk_open varnplayer "^MorvaneLumora III$"
player=$DESK_PID main=$DESK_WINDOW
desk_double_click "$main" 380 95  # the skin's background
options=$(desk_wait_window "$player" "^属性设置$" 5) || desk_fail "a double click on the main window opened no options"
desk_click "$options" 57 75  # "高级设置" in the tree, left under the pointer
desk_shot advanced
desk_click "$options" 318 109  # the up arrow: 11
desk_click "$options" 318 109  # 12
desk_click "$options" 282 114  # the field
xdotool key ctrl+a; desk_type 0
desk_click "$options" 74 268  # "关闭"
range_message() {
  local wid
  for wid in $(desk_windows "$player"); do
    [ "$wid" != "$main" ] && [ "$(desk_title "$wid")" = "MorvaneLumora III" ] && { echo "$wid"; return 0; }
  done
  return 1
}
desk_until 5 range_message >/dev/null || desk_fail "no range message titled MorvaneLumora III: $(for w in $(desk_windows "$player"); do desk_title "$w"; done | tr '\n' '|')"
desk_shot range-message
xdotool key Return
desk_until 3 eval '! range_message >/dev/null' || desk_fail "the range message stayed"
desk_click "$options" 282 114
xdotool key ctrl+a Delete; desk_type 12
desk_click "$options" 318 120  # the down arrow: 11
desk_click "$options" 74 268  # "关闭"
desk_until 3 desk_ended_window "$options" || desk_fail "the options stayed open"
desk_until 3 grep -q '^SeekGotoSec=11' "$settings" || desk_fail "the seek step written is $(grep SeekGotoSec "$settings")"
grep -q '^SubPicPlayNum=7' "$settings" || desk_fail "the picture choice became $(grep SubPicPlayNum "$settings")"

desk_click "$main" 380 60 3  # the main window's menu: "关于..." is third from the bottom
desk_wait_menu "$player" >/dev/null || desk_fail "no pop-up menu"
sleep 0.3  # a key before the menu holds the keyboard is lost
xdotool key --delay 80 Up Up Up Return
about=$(desk_wait_window "$player" "^关于MorvaneLumora III$" 5) || desk_fail "no about box"
desk_shot about
desk_key "$about" Return
desk_until 3 desk_ended_window "$about" || desk_fail "the about box stayed open"
desk_expect_alive "$player"
desk_pass
