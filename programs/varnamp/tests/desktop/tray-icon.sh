#!/usr/bin/env bash
# VarnAmp with "主窗口最小化时显示在任务栏的托盘区" on: its tray icon takes clicks while the main
# dialog runs and shows. A right click opens the main menu; a left click hides the main window.
# (Showing it again from the icon, with the player running on, is the hide-to-tray scenario.)
source "$DESKTOP_LIB"
desk_begin
printf '[MAIN_SETUP]\nMiniToTrayico=TRUE\n' >"$MORVANE_CONFIG_DIR/audio.ini"
desk_open varnamp "^Morvane音频播放器$"
amp=$DESK_PID main=$DESK_WINDOW

icon=$(desk_tray_icon "$amp") || desk_fail "no tray icon"
desk_shot tray

windows_before=$(desk_windows "$amp" | sort)
desk_click "$icon" 8 8 3
menu_shown() { [ -n "$(comm -13 <(echo "$windows_before") <(desk_windows "$amp" | sort))" ]; }
desk_until 5 menu_shown || desk_fail "a right click on the tray icon opened no menu"
desk_shot menu
xdotool key Escape
sleep 0.5

desk_click "$icon" 8 8 1
desk_until 5 eval '! desk_mapped "$main"' || desk_fail "a left click on the tray icon did not hide the main window"
desk_shot hidden
desk_pass
