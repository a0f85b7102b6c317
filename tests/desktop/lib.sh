# Shared steps of the desktop scenarios: real programs on a real X server with a window
# manager and a tray host, driven by X input (XTest through xdotool), checked by what the
# X server says (EWMH properties, geometry) and by the files the programs write.
# A scenario sources this file, calls desk_begin, and ends with desk_pass.
set -uo pipefail

DESK_PIDS=()
DESK_NAME=$(basename "${BASH_SOURCE[1]:-$0}" .sh)

desk_log() { echo "[$DESK_NAME] $*" >&2; }

desk_fail() {
  desk_log "FAIL: $*"
  desk_shot failure
  exit 1
}

desk_cleanup() {
  local pid
  for pid in "${DESK_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  sleep 0.2
  for pid in "${DESK_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
  [ -n "${DESK_HOME:-}" ] && rm -rf "$DESK_HOME"
}

# A private home: settings, runtime (instance registry) and XDG folders of its own.
desk_begin() {
  [ -n "${DISPLAY:-}" ] || { echo "desktop scenarios need DISPLAY (scripts/desktop-session.sh)" >&2; exit 1; }
  command -v xdotool >/dev/null || { echo "xdotool is missing" >&2; exit 1; }
  DESK_HOME=$(mktemp -d)
  export HOME=$DESK_HOME
  export MORVANE_CONFIG_DIR=$DESK_HOME/config
  export XDG_CONFIG_HOME=$DESK_HOME/xdg-config XDG_DATA_HOME=$DESK_HOME/xdg-data
  export XDG_CACHE_HOME=$DESK_HOME/xdg-cache XDG_RUNTIME_DIR=$DESK_HOME/run
  mkdir -p "$MORVANE_CONFIG_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM=xcb MORVANE_AUDIO=${MORVANE_AUDIO:-null} MORVANE_POWER=dry
  unset DBUS_SESSION_BUS_ADDRESS
  DESK_SHOTS=${DESKTOP_SHOTS:-$DESK_HOME/shots}
  mkdir -p "$DESK_SHOTS"
  trap desk_cleanup EXIT
}

desk_pass() { desk_log "passed"; exit 0; }

# desk_program NAME: the program's path in the program folder.
desk_program() {
  case "$1" in
    vpsprite|varnripper) echo "$MORVANE_PROGRAM_DIR/tools/$1/$1" ;;
    *) echo "$MORVANE_PROGRAM_DIR/$1" ;;
  esac
}

# desk_start NAME ARGS...: starts a program; its pid is in DESK_PID.
desk_start() {
  local name=$1; shift
  "$(desk_program "$name")" "$@" >"$DESK_HOME/$name.$$.$RANDOM.log" 2>&1 &
  DESK_PID=$!
  DESK_PIDS+=("$DESK_PID")
  desk_log "started $name (pid $DESK_PID)"
}

desk_alive() { kill -0 "$1" 2>/dev/null; }
desk_expect_alive() { desk_alive "$1" || desk_fail "${2:-process $1 ended}"; }

# desk_wait_exit PID [SECONDS]: waits for a process to end; its exit code is in DESK_EXIT.
desk_wait_exit() {
  local pid=$1 limit=${2:-10} i=0
  while desk_alive "$pid"; do
    i=$((i + 1)); [ $i -gt $((limit * 10)) ] && return 1
    sleep 0.1
  done
  wait "$pid" 2>/dev/null; DESK_EXIT=$?
  return 0
}

# desk_wait_window PID [NAME_REGEX] [SECONDS]: prints the first visible window of PID whose
# title matches.
desk_wait_window() {
  local pid=$1 name=${2:-.} limit=${3:-15} i=0 wid
  while [ $i -lt $((limit * 10)) ]; do
    wid=$(xdotool search --onlyvisible --pid "$pid" --name "$name" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    desk_alive "$pid" || return 1
    i=$((i + 1)); sleep 0.1
  done
  return 1
}

# desk_windows PID: every visible window of PID, one a line.
desk_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null; }

desk_title() { xdotool getwindowname "$1" 2>/dev/null; }

# desk_geometry WID: "X Y W H" of the window as the X server has it.
desk_geometry() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "$X $Y $WIDTH $HEIGHT"
}

# desk_wm_state WID: the window's _NET_WM_STATE atoms, blank-separated.
desk_wm_state() {
  xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed -n 's/.*= //p' | tr -d ','
}
desk_has_state() { desk_wm_state "$1" | tr ' ' '\n' | grep -qx "$2"; }

# desk_mapped WID: true while the window is viewable.
desk_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

desk_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# desk_activate WID: asks the window manager to activate the window (raise and focus).
desk_activate() {
  xdotool windowactivate "$1" 2>/dev/null
  desk_until 2 desk_is_active "$1" || xdotool windowfocus "$1" 2>/dev/null
  sleep 0.2
}

# desk_key WID KEY...: keys to a window made active first (xdotool key names: alt+F4, Escape).
desk_key() {
  local wid=$1; shift
  desk_activate "$wid"
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}

# desk_click WID X Y [BUTTON]: a click at a point inside the window.
desk_click() {
  xdotool mousemove --window "$1" "$2" "$3" sleep 0.1 click "${4:-1}"
  sleep 0.3
}

# desk_double_click WID X Y: two clicks within the double-click time.
desk_double_click() {
  xdotool mousemove --window "$1" "$2" "$3" sleep 0.1 click --repeat 2 --delay 60 1
  sleep 0.4
}

# desk_type TEXT: types into the focused control.
desk_type() { xdotool type --delay 20 "$1"; sleep 0.2; }

# desk_shot NAME: a screenshot of the whole screen into the shots folder.
desk_shot() {
  command -v import >/dev/null || return 0
  import -window root "$DESK_SHOTS/$DESK_NAME-$1.png" 2>/dev/null || true
}

# desk_until SECONDS COMMAND...: retries COMMAND every 0.1 s until it succeeds.
desk_until() {
  local limit=$1 i=0; shift
  until "$@"; do
    i=$((i + 1)); [ $i -gt $((limit * 10)) ] && return 1
    sleep 0.1
  done
}

# desk_tray_icons: the windows docked in the tray host.
desk_tray_icons() {
  local tray
  tray=$(xdotool search --class trayer 2>/dev/null | head -n 1)
  [ -n "$tray" ] || return 1
  xwininfo -children -id "$tray" 2>/dev/null | awk '/^ +0x/ {print $1}'
}
