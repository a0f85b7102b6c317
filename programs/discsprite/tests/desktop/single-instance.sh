#!/usr/bin/env bash
# DiscSprite: a second start made while the first still starts (its mutex is held, its
# window not there yet) shows the start error and ends instead of serving a second tray icon.
source "$DESKTOP_LIB"
desk_begin
printf '[Drives]\n' >"$MORVANE_CONFIG_DIR/drives.ini"
export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
desk_hold_mutex "VarnPlayer DiscSprite"
desk_start discsprite
second=$DESK_PID
box=$(desk_wait_window "$second" "^光盘伺服器$" 10) || desk_fail "no start error box"
desk_shot error
desk_tray_icon_of "$second" >/dev/null && desk_fail "a second tray icon"
desk_key "$box" Return
desk_wait_exit "$second" 10 || desk_fail "the second start runs on"
desk_pass
