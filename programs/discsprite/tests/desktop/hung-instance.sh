#!/usr/bin/env bash
# DiscSprite: a second start ends a server that does not answer and serves in its place; a
# third start then only brings the new server's icon back: one server, one tray icon.
source "$DESKTOP_LIB"
desk_begin
desk_no_drives
desk_start discsprite
hung=$DESK_PID
desk_tray_icon "$hung" >/dev/null || desk_fail "no tray icon"
kill -STOP "$hung"
desk_start discsprite
server=$DESK_PID
desk_wait_exit "$hung" 10 || desk_fail "the server that does not answer was not ended"
desk_tray_icon "$server" >/dev/null || desk_fail "the new server shows no tray icon"
desk_start discsprite
third=$DESK_PID
desk_wait_exit "$third" 10 || desk_fail "a third start runs as another server"
desk_expect_alive "$server" "the new server ended"
# Icons of disc servers on this display.
icons() {
  local n=0 wid pid
  for wid in $(desk_tray_icons); do
    pid=$(desk_window_pid "$wid")
    [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = discsprite ] && n=$((n + 1))
  done
  echo "$n"
}
desk_until 3 eval '[ "$(icons)" = 1 ]' || desk_fail "$(icons) tray icons instead of one"
desk_shot one-icon
desk_pass
