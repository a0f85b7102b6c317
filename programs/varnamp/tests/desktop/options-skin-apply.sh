#!/usr/bin/env bash
# VarnAmp: "应用" of another skin on the "界面方案" page reloads the main window and its
# panels while the options dialog stays above them; "关闭" then takes its click and closes it.
source "$DESKTOP_LIB"
desk_begin
desk_no_drives
printf '[MAIN_SETUP]\nDefaultSkin=default\n' >"$MORVANE_CONFIG_DIR/audio.ini"
desk_open varnamp "^Morvane音频播放器$"
amp=$DESK_PID main=$DESK_WINDOW
three_windows() { [ "$(desk_windows "$amp" | wc -l)" -ge 3 ]; }
desk_until 10 three_windows || desk_fail "the panels are not shown"
panels=$(desk_windows "$amp" | grep -vx "$main")

options=$(desk_open_audio_options "$amp" "$main") || desk_fail "no options dialog"
desk_click "$options" 60 60    # the tree's fourth item: 界面方案
sleep 0.5
desk_shot page
desk_click "$options" 195 86   # the first skin of the list: aurora
desk_click "$options" 444 256  # 应用
desk_until 5 grep -q '^DefaultSkin=aurora' "$MORVANE_CONFIG_DIR/audio.ini" || desk_fail "应用 did not choose aurora"
sleep 1
desk_shot applied

# The options dialog is above both panels (stacking order: bottom to top).
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
position() { local i=0 w; for w in $stacking; do [ $((w)) = $(($1)) ] && { echo "$i"; return; }; i=$((i + 1)); done; echo -1; }
for panel in $panels; do
  [ "$(position "$panel")" -lt "$(position "$options")" ] || desk_fail "a panel rose above the options dialog"
done
desk_close_audio_options "$options" || desk_fail "关闭 did not close the options dialog"
desk_expect_alive "$amp"
desk_pass
