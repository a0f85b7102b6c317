#!/usr/bin/env bash
# VPSprite: opens its main dialog and closes with Alt+F4 after its question.
source "$DESKTOP_LIB"
desk_begin
desk_open vpsprite "视频转换器"
conv=$DESK_PID main=$DESK_WINDOW
sleep 1
desk_expect_alive "$conv"
desk_shot main
desk_key "$main" alt+F4
question=$(desk_wait_window "$conv" "^视频转换器$" 5) || desk_fail "no question before closing"
desk_key "$question" Return
desk_wait_exit "$conv" 10 || desk_fail "Alt+F4 did not end the converter"
[ "$DESK_EXIT" = 0 ] || desk_fail "exit code $DESK_EXIT"
desk_pass
