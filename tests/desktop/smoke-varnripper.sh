#!/usr/bin/env bash
# VarnRipper: lists the tracks of a disc in a virtual drive and closes with Alt+F4.
source "$DESKTOP_LIB"
desk_begin
printf '[Drives]\nE=%s\n' "$MORVANE_FIXTURES/ripper/tones.cue" >"$MORVANE_CONFIG_DIR/drives.ini"
export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
desk_open varnripper "."
ripper=$DESK_PID main=$DESK_WINDOW
sleep 1
desk_expect_alive "$ripper"
desk_shot main
desk_key "$main" alt+F4
desk_wait_exit "$ripper" 10 || desk_fail "Alt+F4 did not end the ripper"
[ "$DESK_EXIT" = 0 ] || desk_fail "exit code $DESK_EXIT"
desk_pass
