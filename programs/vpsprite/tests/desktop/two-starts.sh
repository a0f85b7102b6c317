#!/usr/bin/env bash
# VPSprite keeps no single instance: a second start runs beside the first.
source "$DESKTOP_LIB"
desk_begin
desk_start vpsprite
first=$DESK_PID
desk_wait_window "$first" "视频转换器" >/dev/null || desk_fail "no first window"
desk_start vpsprite
second=$DESK_PID
desk_wait_window "$second" "视频转换器" >/dev/null || desk_fail "the second start showed no window"
desk_shot both
desk_expect_alive "$first" "the first converter ended"
desk_pass
