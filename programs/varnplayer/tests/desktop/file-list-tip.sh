#!/usr/bin/env bash
# VarnPlayer's play-source sheet: a file added to the list whose path the list cuts shows its
# title tip under the pointer; the tip goes when the pointer leaves, and "开始播放" then plays
# the list just built. The sheet has a fixed frame (no resize handle along its bottom edge).
source "$DESKTOP_LIB"
desk_begin
folder="$DESK_HOME/一个很长很长很长很长的文件夹名字/另一个很长很长很长很长的文件夹名字"
mkdir -p "$folder"
cp "$MORVANE_FIXTURES/desktop/film.mpg" "$folder/b.mpg"
cp "$MORVANE_FIXTURES/desktop/film.mpg" "$folder/片子.mpg"
cd "$folder"  # the sheet's folder tree opens on the working folder
desk_open varnplayer "^MorvaneLumora III$"
player=$DESK_PID main=$DESK_WINDOW
sheet=$(desk_open_source_sheet "$player" "$main") || desk_fail "the play-source sheet did not open"
desk_has_fixed_size "$sheet" || desk_fail "the sheet can be resized: $(xprop -id "$sheet" WM_NORMAL_HINTS)"
desk_click "$sheet" 143 232  # "片子.mpg" in the tree
desk_click "$sheet" 269 106  # "添加"
xdotool mousemove --window "$sheet" 390 52 sleep 0.2 mousemove --window "$sheet" 396 53
tip=$(desk_wait_menu "$player" 3) || desk_fail "no title tip over the cut path"
desk_shot tip
xdotool mousemove --window "$sheet" 300 250 sleep 0.2 mousemove --window "$sheet" 368 332
desk_until 3 desk_ended_window "$tip" || desk_fail "the title tip stayed after the pointer left"
desk_click "$sheet" 368 332  # "开始播放"
desk_until 3 desk_ended_window "$sheet" || desk_fail "a click on 开始播放 did not end the sheet"
desk_wait_window "$player" "片子\.mpg" 10 >/dev/null || desk_fail "the list just built does not play"
desk_expect_alive "$player"
desk_pass
