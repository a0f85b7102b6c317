#!/usr/bin/env bash
# VPSprite: Alt+S ("开始转换(&S)") presses the start button while the folder field has the
# focus; with no file chosen the start answers with its warning box.
source "$DESKTOP_LIB"
desk_begin
desk_open vpsprite "^MorvaneLumora III 视频转换器$"
conv=$DESK_PID main=$DESK_WINDOW
sleep 1
desk_activate "$main"
# The folder field: "存放目录:" row, left part of the output settings.
read -r _ _ width height < <(desk_geometry "$main")
desk_click "$main" $((width * 45 / 100)) $((height * 596 / 1000))
desk_shot focused
xdotool key --clearmodifiers alt+s
box=$(desk_wait_window "$conv" "^视频转换器$" 5) || desk_fail "Alt+S in the folder field did not press the start button"
desk_shot pressed
desk_key "$box" Return
desk_expect_alive "$conv"
desk_pass
