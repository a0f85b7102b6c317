#!/usr/bin/env bash
# VarnPlayer's play-source sheet: choosing "播放光盘文件" in its combo box brings the CD-ROM page,
# so that "开始播放" plays the disc (a DVD in a virtual drive), not the file list.
source "$DESKTOP_LIB"
desk_begin
cp -r "$MORVANE_FIXTURES/dvd/dvd-nomenu" "$DESK_HOME/disc"
export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
printf '[Drives]\nE=%s\n' "$DESK_HOME/disc" >"$MORVANE_DRIVES"
desk_open varnplayer "^MorvaneLumora III$"
player=$DESK_PID main=$DESK_WINDOW
sheet=$(desk_open_source_sheet "$player" "$main") || desk_fail "the play-source sheet did not open"
desk_click "$sheet" 126 19  # the source combo box opens its list
desk_shot source-list
xdotool key Down Return
sleep 0.5
desk_shot cdrom-page
desk_click "$sheet" 368 332  # "开始播放"
desk_until 3 desk_ended_window "$sheet" || desk_fail "a click on 开始播放 did not end the sheet"
source_is_disc() { grep -q '^SourceFile=disk:E:' "$MORVANE_CONFIG_DIR/video.ini" 2>/dev/null; }
desk_until 10 source_is_disc || desk_fail "the disc does not play: $(grep SourceFile "$MORVANE_CONFIG_DIR/video.ini")"
desk_expect_alive "$player"
desk_pass
