#!/usr/bin/env bash
# VarnAmp: keys and the close made while a network address opens (one that never answers)
# wait for the open and then act: Alt+G hides the equalizer before the failure's box shows;
# Alt+F4 ends the player once the open has failed, with no box.
source "$DESKTOP_LIB"
desk_begin
desk_no_drives
# A server that takes connections and never answers.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(16)
print(s.getsockname()[1], flush=True); time.sleep(600)' >"$DESK_HOME/port" &
DESK_PIDS+=("$!")
desk_until 5 test -s "$DESK_HOME/port" || desk_fail "no silent server"
printf 'http://127.0.0.1:%s/live.mp3\n' "$(cat "$DESK_HOME/port")" >"$DESK_HOME/radio.m3u"

desk_open varnamp "^Morvane音频播放器$" "$DESK_HOME/radio.m3u"  # opens the address at once
amp=$DESK_PID main=$DESK_WINDOW
three_windows() { [ "$(desk_windows "$amp" | wc -l)" -ge 3 ]; }
desk_until 10 three_windows || desk_fail "the panels are not shown"
panels=$(desk_windows "$amp" | grep -vx "$main")
box_of() { local w; for w in $(desk_windows "$amp"); do
  [ "$w" != "$main" ] && ! grep -qx "$w" <<<"$panels" && { echo "$w"; return 0; }; done; return 1; }

desk_key "$main" alt+g                     # while the address opens
desk_until 15 eval 'box_of >/dev/null' || desk_fail "the failed open showed no box"
box=$(box_of)
desk_shot failed
[ "$(desk_windows "$amp" | grep -cxf <(echo "$panels"))" -eq 1 ] || desk_fail "Alt+G made during the open was lost"
desk_key "$box" Return
desk_until 5 eval '! box_of >/dev/null' || desk_fail "the box stays"

desk_key "$main" c                         # play: the address opens again
desk_key "$main" alt+F4                    # while it opens
desk_wait_exit "$amp" 20 || { box_of >/dev/null && desk_fail "the close made during the open was lost to the box"; desk_fail "the player runs on"; }
desk_pass
