#!/usr/bin/env bash
# VarnPlayer whose skin cannot load shows its error report; the user answers it (Enter, then
# a click on the second report's button) and the program ends; started again, SIGTERM (a
# logout) ends it while the report waits, and the second report does not come.
source "$DESKTOP_LIB"
desk_begin
programs=$DESK_HOME/programs
mkdir -p "$programs/skins/empty"
: >"$programs/skins/empty/skin.ini"
printf '[MAIN_SETUP]\nDefaultSkin=empty\n' >"$MORVANE_CONFIG_DIR/video.ini"
player_binary=$(desk_program varnplayer)

start_player() {
  MORVANE_PROGRAM_DIR=$programs "$player_binary" >"$DESK_HOME/player.$1.log" 2>&1 &
  DESK_PID=$!
  DESK_PIDS+=("$DESK_PID")
  DESK_LOGS+=("$DESK_HOME/player.$1.log")
  report=$(desk_wait_window "$DESK_PID" "^MorvaneLumora III$" 15) || desk_fail "no error report ($1)"
}

# The user answers both reports.
start_player answered
player=$DESK_PID
desk_shot first-report
desk_key "$report" Return
desk_until 5 desk_ended_window "$report" || desk_fail "the first report stayed"
second=$(desk_wait_window "$player" "^MorvaneLumora III$" 10) || desk_fail "no second report"
desk_shot second-report
read -r _ _ width height <<<"$(desk_geometry "$second")"
desk_log "second report $width x $height"
desk_click "$second" $((width - 234)) $((height - 20))  # "确定", the first of the three buttons
desk_wait_exit "$player" 10 || desk_fail "the player did not end after its reports"
[ "$DESK_EXIT" -eq 0 ] || desk_fail "exit code $DESK_EXIT after the reports"

# A logout while the report waits.
start_player signalled
player=$DESK_PID
kill -TERM "$player"
desk_wait_exit "$player" 10 || desk_fail "the player ignored SIGTERM while its report was open"
[ "$DESK_EXIT" -eq 0 ] || desk_fail "exit code $DESK_EXIT after SIGTERM"
desk_pass
