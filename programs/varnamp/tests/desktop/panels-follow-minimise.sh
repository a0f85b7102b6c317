#!/usr/bin/env bash
# VarnAmp: the equalizer and playlist panels belong to the main window; they leave the
# screen when it is minimised and come back when it is restored.
source "$DESKTOP_LIB"
desk_begin
desk_open varnamp "^Morvane音频播放器$"
amp=$DESK_PID main=$DESK_WINDOW
three_windows() { [ "$(desk_windows "$amp" | wc -l)" -ge 3 ]; }
desk_until 10 three_windows || desk_fail "the panels are not shown"
panels=$(desk_windows "$amp" | grep -vx "$main")
desk_shot shown

panels_mapped() { local w; for w in $panels; do desk_mapped "$w" || return 1; done; }
panels_unmapped() { local w; for w in $panels; do desk_mapped "$w" && return 1; done; return 0; }
xdotool windowminimize "$main"
desk_until 5 panels_unmapped || desk_fail "the panels stayed on screen with the main window minimised"
desk_shot minimised
desk_activate "$main"
desk_until 5 desk_mapped "$main" || desk_fail "the main window did not come back"
desk_until 5 panels_mapped || desk_fail "the panels did not come back with the main window"
desk_shot restored
desk_expect_alive "$amp"
desk_key "$main" alt+F4
desk_wait_exit "$amp" 10 || desk_fail "Alt+F4 did not end the player"
grep -q '^EqualizerVisible=TRUE' "$MORVANE_CONFIG_DIR/audio.ini" || desk_fail "the equalizer was saved as hidden"
desk_pass
