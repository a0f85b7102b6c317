#!/usr/bin/env bash
# VarnRipper's single instance is its mutex alone: a second start shows "VarnRipper已经运行!"
# and ends, whether or not the running one has a window yet.
source "$DESKTOP_LIB"
source "$(dirname "$DESKTOP_LIB")/steps.sh"
desk_begin
printf '[Drives]\nE=%s\n' "$MORVANE_FIXTURES/ripper/tones.cue" >"$MORVANE_CONFIG_DIR/drives.ini"
export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
caption="MorvaneLumoraIII音频转换器"

# refused_start: starts the ripper, expects its refusal box, answers it and sees it end.
refused_start() {
  local second box
  desk_start varnripper
  second=$DESK_PID
  box=$(desk_wait_titled "$second" "MorvaneLumora" 10) || desk_fail "no box \"VarnRipper已经运行!\" ($1)"
  desk_shot "refused-$1"
  local w
  for w in $(desk_windows "$second"); do
    [ "$(desk_title "$w")" = "$caption" ] && desk_fail "the second start opened its main form ($1)"
  done
  desk_key "$box" Return
  desk_wait_exit "$second" 10 || desk_fail "the refused start runs on ($1)"
}

desk_hold_mutex VarnRipperAppMutex
refused_start "no window yet"
kill "$DESK_MUTEX_HOLDER"

desk_start varnripper
first=$DESK_PID
main=$(desk_wait_titled "$first" "$caption") || desk_fail "no main form"
refused_start "running"
desk_expect_alive "$first" "the running ripper ended"
desk_key "$main" alt+F4
desk_wait_exit "$first" 10 || desk_fail "Alt+F4 did not end the ripper"
desk_pass
