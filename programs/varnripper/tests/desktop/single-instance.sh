#!/usr/bin/env bash
# VarnRipper's single instance is its mutex alone: a second start shows "VarnRipper已经运行!"
# and ends, whether or not the running one has a window yet.
source "$DESKTOP_LIB"
desk_begin
printf '[Drives]\nE=%s\n' "$MORVANE_FIXTURES/ripper/tones.cue" >"$MORVANE_CONFIG_DIR/drives.ini"
export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
caption="MorvaneLumoraIII音频转换器"

# refused_start: starts the ripper, expects its refusal box, answers it and sees it end.
refused_start() {
  local second box
  desk_start varnripper
  second=$DESK_PID
  box=$(desk_wait_window "$second" "^MorvaneLumora$" 10) || desk_fail "no box \"VarnRipper已经运行!\" ($1)"
  desk_shot "refused-$1"
  desk_find_window "$second" "^$caption\$" >/dev/null && desk_fail "the second start opened its main form ($1)"
  desk_key "$box" Return
  desk_wait_exit "$second" 10 || desk_fail "the refused start runs on ($1)"
}

desk_hold_mutex VarnRipperAppMutex
refused_start "no window yet"
kill "$DESK_MUTEX_HOLDER"

desk_open varnripper "^$caption$"
first=$DESK_PID main=$DESK_WINDOW
refused_start "running"
desk_expect_alive "$first" "the running ripper ended"
desk_key "$main" alt+F4
desk_wait_exit "$first" 10 || desk_fail "Alt+F4 did not end the ripper"
desk_pass
