#!/usr/bin/env bash
# VarnRipper's form has no default or cancel button: Enter and Esc with the focus on the
# track list, a button or the converter page's title field leave it running; Alt+F4 ends it.
source "$DESKTOP_LIB"
desk_begin
printf '[Drives]\nE=%s\n' "$MORVANE_FIXTURES/ripper/tones.cue" >"$MORVANE_CONFIG_DIR/drives.ini"
export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
desk_open varnripper "^MorvaneLumoraIII音频转换器$"
ripper=$DESK_PID main=$DESK_WINDOW
sleep 1
read -r _ _ _ height < <(desk_geometry "$main")
bar=$((height - 345))  # the menu bar above the form's 345 pixels

# keys_leave_it_running WHAT: Enter, then Esc, to the focused control.
keys_leave_it_running() {
  local key
  for key in Return Escape; do
    xdotool key --clearmodifiers "$key"
    sleep 0.4
    desk_alive "$ripper" && desk_mapped "$main" || desk_fail "$key with the focus on $1 ended the form"
  done
}
desk_activate "$main"
desk_click "$main" 300 $((bar + 40))            # the track list's first row
keys_leave_it_running "the track list"
desk_click "$main" 333 $((bar + 324))           # 刷新列表
keys_leave_it_running "a button"
desk_click "$main" 47 $((bar + 110))            # the side bar's 音乐格式转换
desk_click "$main" 460 $((bar + 112))           # the title field
desk_type "Moonlight"
keys_leave_it_running "the title field"
desk_shot still-running
desk_key "$main" alt+F4
desk_wait_exit "$ripper" 10 || desk_fail "Alt+F4 did not end the ripper"
desk_pass
