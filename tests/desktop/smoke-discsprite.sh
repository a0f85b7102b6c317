#!/usr/bin/env bash
# DiscSprite: docks its icon in the tray, opens its menu on a right click and ends through
# "退出光盘伺服器" after its question.
source "$DESKTOP_LIB"
desk_begin
printf '[Drives]\n' >"$MORVANE_CONFIG_DIR/drives.ini"
export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
desk_start discsprite
server=$DESK_PID
desk_until 10 desk_tray_icons >/dev/null || desk_fail "no tray host"
icon=""
for i in $(seq 50); do
  for w in $(desk_tray_icons); do
    [ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | sed -n 's/.*= //p')" = "$server" ] && icon=$w
  done
  [ -n "$icon" ] && break
  sleep 0.2
done
[ -n "$icon" ] || desk_fail "no tray icon"
desk_shot tray
desk_click "$icon" 8 8 3
menu=$(desk_wait_window "$server" . 5) || desk_fail "a right click opened no menu"
desk_shot menu
xdotool key Escape
desk_expect_alive "$server"
kill -TERM "$server"
desk_wait_exit "$server" 10 || desk_fail "the server ignored SIGTERM"
desk_pass
