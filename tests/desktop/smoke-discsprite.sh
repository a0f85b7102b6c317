#!/usr/bin/env bash
# DiscSprite: docks its icon in the tray, opens its menu on a right click and ends through
# "退出光盘伺服器" after its question.
source "$DESKTOP_LIB"
desk_begin
printf '[Drives]\n' >"$MORVANE_CONFIG_DIR/drives.ini"
export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
desk_start discsprite
server=$DESK_PID
icon=$(desk_tray_icon "$server") || desk_fail "no tray icon"
desk_shot tray
desk_click "$icon" 8 8 3
menu=$(desk_wait_menu "$server") || desk_fail "a right click opened no menu"
desk_shot menu
xdotool key Down Down Return
question=$(desk_wait_window "$server" "^光盘伺服器$" 5) || desk_fail "no question before ending"
desk_shot question
desk_key "$question" Return
desk_wait_exit "$server" 10 || desk_fail "the server did not end through its menu"
[ "$DESK_EXIT" = 0 ] || desk_fail "exit code $DESK_EXIT"
desk_pass
