#!/usr/bin/env bash
# DiscSprite: "关于光盘伺服器..." from the tray menu opens the about box (its picture keeps the
# name left of the disc: see the screenshot) and Escape closes it with the server running on.
source "$DESKTOP_LIB"
desk_begin
printf '[Drives]\n' >"$MORVANE_CONFIG_DIR/drives.ini"
export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
desk_start discsprite
server=$DESK_PID
icon=$(desk_tray_icon "$server") || desk_fail "no tray icon"
desk_click "$icon" 8 8 3
sleep 0.5
xdotool key Down Return
about=$(desk_wait_window "$server" "^MorvaneLumora III - 光盘伺服器$" 5) || desk_fail "no about box"
sleep 0.5
desk_shot about
desk_key "$about" Escape
desk_until 5 eval '! desk_mapped "$about"' || desk_fail "Escape did not close the about box"
desk_expect_alive "$server"
desk_pass
