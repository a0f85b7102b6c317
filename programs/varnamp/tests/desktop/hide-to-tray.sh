#!/usr/bin/env bash
# VarnAmp with "主窗口最小化时显示在任务栏的托盘区" on: Alt+W hides the main window to the tray
# and the player runs on; Alt+F4 on the window shown again ends it and keeps its session
# (audio.ini, default.m3u).
source "$DESKTOP_LIB"
desk_begin
printf '[MAIN_SETUP]\nMiniToTrayico=TRUE\n' >"$MORVANE_CONFIG_DIR/audio.ini"
desk_open varnamp "^Morvane音频播放器" "$MORVANE_FIXTURES/varnamp/two-tones.mp3"
amp=$DESK_PID main=$DESK_WINDOW
desk_key "$main" alt+w
desk_until 3 desk_ended_window "$main" || desk_fail "Alt+W did not hide the main window"
sleep 1
desk_expect_alive "$amp" "the player ended when its main window went to the tray"
desk_shot hidden
icon=$(desk_tray_icon "$amp") || desk_fail "the tray icon went with the window"
desk_click "$icon" 8 8  # a left click on the icon shows the main window again
desk_until 3 desk_mapped "$main" || desk_fail "the main window did not come back"
desk_key "$main" alt+F4
desk_wait_exit "$amp" 10 || desk_fail "Alt+F4 did not end the player"
[ "$DESK_EXIT" = 0 ] || desk_fail "exit code $DESK_EXIT"
[ -s "$MORVANE_CONFIG_DIR/audio.ini" ] || desk_fail "audio.ini was not written"
grep -q 'two-tones.mp3' "$MORVANE_CONFIG_DIR/default.m3u" || desk_fail "the list was not kept"
desk_pass
