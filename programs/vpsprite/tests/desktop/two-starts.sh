#!/usr/bin/env bash
# VPSprite keeps no single instance: a second start runs beside the first.
source "$DESKTOP_LIB"
desk_begin
desk_open vpsprite "视频转换器"
first=$DESK_PID
desk_open vpsprite "视频转换器"
desk_shot both
desk_expect_alive "$first" "the first converter ended"
desk_pass
