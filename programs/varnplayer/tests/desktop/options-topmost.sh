#!/usr/bin/env bash
# VarnPlayer with its main window topmost (WndZLayer=TOPMOST): the options dialog makes it
# not topmost while it is open and topmost again when it closes, by its button "关闭" and by
# Alt+F4. The player runs on with the same main window, which the window manager keeps above.
source "$DESKTOP_LIB"
desk_begin
printf '[MAIN_SETUP]\nWndZLayer=TOPMOST\n' >"$MORVANE_CONFIG_DIR/video.ini"
desk_open varnplayer "^MorvaneLumora III$"
player=$DESK_PID main=$DESK_WINDOW
desk_until 5 desk_has_state "$main" _NET_WM_STATE_ABOVE || desk_fail "the main window is not above at start"
for close in button alt+F4; do
  desk_click "$main" 430 17
  options=$(desk_wait_window "$player" "^属性设置$" 5) || desk_fail "the options did not open"
  desk_until 3 desk_lacks_state "$main" _NET_WM_STATE_ABOVE || desk_fail "the main window stayed above under the options"
  desk_shot "options-$close"
  if [ "$close" = button ]; then
    read -r _ _ _ height <<<"$(desk_geometry "$options")"
    desk_click "$options" 73 $((height - 19))  # "关闭", bottom left
  else
    desk_key "$options" "$close"
  fi
  desk_until 3 desk_has_state "$main" _NET_WM_STATE_ABOVE || desk_fail "not above again after $close"
  sleep 0.5
  desk_expect_alive "$player" "the player ended when the options closed ($close)"
  desk_mapped "$main" || desk_fail "the main window is gone after $close"
done
desk_shot after
desk_pass
