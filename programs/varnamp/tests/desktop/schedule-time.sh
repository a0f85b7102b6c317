#!/usr/bin/env bash
# VarnAmp: on the "辅助设置" page a click on the time's hour selects it and typed digits
# fill the time field by field: 18:29:12 typed once is the time stored.
source "$DESKTOP_LIB"
desk_begin
desk_no_drives
printf '[MAIN_SETUP]\nDefaultSkin=default\n' >"$MORVANE_CONFIG_DIR/audio.ini"
desk_open varnamp "^Morvane音频播放器$"
amp=$DESK_PID main=$DESK_WINDOW
options=$(desk_open_audio_options "$amp" "$main") || desk_fail "no options dialog"
desk_click "$options" 70 46    # the tree's third item: 辅助设置
sleep 0.5
desk_shot page
desk_click "$options" 170 54   # 启动辅助管理
desk_click "$options" 199 200  # the time's hour
desk_type "18:29:12"
sleep 0.5
desk_shot typed
desk_close_audio_options "$options" || desk_fail "关闭 did not close the options dialog"
stored=$(sed -n 's/^worktime=//p' "$MORVANE_CONFIG_DIR/audio.ini" | tr -d '\r')
[ -n "$stored" ] || desk_fail "no time stored"
[ "$(date -d "@$stored" +%H:%M:%S)" = 18:29:12 ] || desk_fail "stored $(date -d "@$stored" +%H:%M:%S), typed 18:29:12"
grep -q '^enablemode=TRUE' "$MORVANE_CONFIG_DIR/audio.ini" || desk_fail "the schedule was not switched on"
desk_pass
