#!/usr/bin/env bash
# VPSprite: the question about an existing target stands over the program (its progress
# dialog is not on the screen yet), and the shutdown countdown after the run has no caption bar.
source "$DESKTOP_LIB"
desk_begin
work=$DESK_HOME/work
mkdir -p "$work/in" "$work/out"
cp "$MORVANE_FIXTURES/convert/s16.wav" "$work/in/clip.wav"
cp "$MORVANE_FIXTURES/convert/s16.wav" "$work/out/clip.wav"  # the target exists
desk_open vpsprite "^MorvaneLumora III 视频转换器$" "file:$work/in/clip.wav"
conv=$DESK_PID main=$DESK_WINDOW
sleep 1
desk_activate "$main"
desk_click "$main" 186 313                  # 存放目录
xdotool key --clearmodifiers ctrl+a
desk_type "$work/out"
desk_click "$main" 357 370                  # WAV 文件
desk_click "$main" 267 340                  # 转换完成后关闭计算机
desk_click "$main" 193 340                  # 如果目标文件已存在: the list
xdotool key --delay 100 End Return          # 询问
sleep 0.3
xdotool key --clearmodifiers alt+s
box=$(desk_wait_window "$conv" "^视频转换器$" 10) || desk_fail "no question about the existing target"
sleep 0.5
desk_shot question
read -r mx my mw mh < <(desk_geometry "$main")
read -r bx by bw bh < <(desk_geometry "$box")
cx=$((bx + bw / 2)) cy=$((by + bh / 2))
[ "$cx" -gt "$mx" ] && [ "$cx" -lt $((mx + mw)) ] && [ "$cy" -gt "$my" ] && [ "$cy" -lt $((my + mh)) ] ||
  desk_fail "the question stands at $bx,$by, not over the program at $mx,$my"
xdotool key --clearmodifiers alt+y                # 是: overwrite
countdown=$(desk_wait_window "$conv" "^视频转换器$" 20) || desk_fail "no shutdown countdown after the run"
sleep 0.5
desk_shot countdown
decorations=$(xprop -id "$countdown" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/.*= //p' | cut -d, -f3 | tr -d ' ')
[ -n "$decorations" ] && [ $((decorations)) -eq 0 ] || desk_fail "the countdown has a caption bar (motif hints: $(xprop -id "$countdown" _MOTIF_WM_HINTS))"
desk_key "$countdown" Escape
desk_until 5 desk_ended_window "$countdown" || desk_fail "Esc did not cancel the countdown"
desk_expect_alive "$conv"
desk_pass
