#!/usr/bin/env bash
# VarnPlayer on a DVD without menus in a virtual drive, started on "disk:E:\" as a disc
# inserted or chosen would start it: the picture shows, the running time moves (the resume
# position in video.ini follows the time display), and at the disc's end the player closes
# the disc, clears the resume record and opens the drive's door (eject at end is on).
source "$DESKTOP_LIB"
desk_begin
cp -r "$MORVANE_FIXTURES/dvd/dvd-nomenu" "$DESK_HOME/disc"
export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
printf '[Drives]\nE=%s\n' "$DESK_HOME/disc" > "$MORVANE_DRIVES"
ini=$MORVANE_CONFIG_DIR/video.ini

# ini_value KEY: a key of video.ini's resume group, empty while missing.
ini_value() { sed -n "s/^$1=//p" "$ini" 2>/dev/null | tr -d '\r' | tail -n 1; }
position() { local hex; hex=$(ini_value TraceToTxt); echo $((16#${hex:-0})); }
door_open() { grep -qi '^E=open' "$MORVANE_DRIVES"; }
desk_open varnplayer "^MorvaneLumora III$" 'disk:E:\'
player=$DESK_PID main=$DESK_WINDOW
video_shown() { [ "$(desk_windows "$player" | wc -l)" -ge 2 ]; }
desk_until 15 video_shown || desk_fail "the video window is missing"
[ "$(ini_value SourceFile)" = 'disk:E:\' ] || desk_fail "the disc is not the resume source: $(ini_value SourceFile)"

# The running time moves through title 1 (4 s) ...
past() { [ "$(position)" -ge "$1" ]; }
# (watched before the slower steps below: title 1 may end during them, and its time falls to 0)
desk_until 10 past 1000 || desk_fail "the time stays at $(position) ms"
first=$(position)
desk_until 5 past $((first + 1000)) || desk_fail "the time stopped at $(position) ms"
desk_log "running time $first ms, then $(position) ms"
main=$(desk_find_window "$player" "^MorvaneLumora III$")  # the video window may carry the bare title while it starts
desk_activate "$main"
desk_shot playing
desk_expect_alive "$player" "the player ended while playing"

# ... into title 2, the last; its end closes the disc and opens the door.
desk_until 20 door_open || desk_fail "the door did not open at the end (time $(position) ms)"
desk_shot ended
[ "$(position)" -eq 0 ] || desk_fail "the resume position stayed at $(position) ms"
[ "$(ini_value PlayMode)" = 00000000 ] || desk_fail "the resume record stayed: PlayMode $(ini_value PlayMode)"
desk_expect_alive "$player" "the player ended at the disc's end"

# The skin's close button, at the right of its top row (a click lost on a busy desktop is
# tried again).
main=$(desk_find_window "$player" "^MorvaneLumora III$")
read -r _ _ width _ < <(desk_geometry "$main")
closed=no
for attempt in 1 2 3; do
  desk_activate "$main"
  desk_click "$main" $((width - 23)) 14
  desk_wait_exit "$player" 5 && { closed=yes; break; }
  desk_log "close click $attempt did not end the player"
done
[ "$closed" = yes ] || desk_fail "the close button did not end the player"
[ "$DESK_EXIT" = 0 ] || desk_fail "exit code $DESK_EXIT"
desk_pass
