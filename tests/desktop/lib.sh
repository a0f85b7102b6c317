# Shared steps of the desktop scenarios: real programs on a real X server with a window
# manager and a tray host, driven by X input (XTest through xdotool), checked by what the
# X server says (EWMH properties, geometry) and by the files the programs write.
# A scenario sources this file, calls desk_begin, and ends with desk_pass.
#
# Every wait is bounded by the clock, not by a count of tries: each try starts programs
# (xdotool, xprop), which on a busy machine take far longer than the pause between tries.
set -uo pipefail

DESK_PIDS=()
DESK_LOGS=()
DESK_NAME=$(basename "${BASH_SOURCE[1]:-$0}" .sh)

# Milliseconds on the wall clock (no program started).
desk_now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

desk_log() {
  local ms=$(($(desk_now_ms) - ${DESK_T0:-$(desk_now_ms)}))
  printf '[%s %d.%ds] %s\n' "$DESK_NAME" $((ms / 1000)) $((ms % 1000 / 100)) "$*" >&2
}

desk_fail() {
  desk_log "FAIL: $*"
  desk_shot failure
  local log
  for log in "${DESK_LOGS[@]}"; do
    [ -s "$log" ] || continue
    echo "--- last lines of $(basename "$log")" >&2
    grep -v '^ALSA lib' "$log" | tail -n 15 >&2
  done
  exit 1
}

# Ends what the scenario started: SIGTERM, a short grace, then SIGKILL.
desk_cleanup() {
  local pid
  for pid in "${DESK_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${DESK_PIDS[@]}"; do
    desk_wait_exit "$pid" 2 || { kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  done
  [ -n "${DESK_HOME:-}" ] && rm -rf "$DESK_HOME"
}

# A private home: settings, runtime (instance registry) and XDG folders of its own.
desk_begin() {
  [ -n "${DISPLAY:-}" ] || { echo "desktop scenarios need DISPLAY (scripts/desktop-session.sh)" >&2; exit 1; }
  command -v xdotool >/dev/null || { echo "xdotool is missing" >&2; exit 1; }
  DESK_T0=$(desk_now_ms)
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

# desk_start NAME ARGS...: starts a program; its pid is in DESK_PID. Its output goes to a
# log that a failing scenario prints.
desk_start() {
  local name=$1; shift
  local log="$DESK_HOME/$name.${#DESK_PIDS[@]}.log"
  "$(desk_program "$name")" "$@" >"$log" 2>&1 &
  DESK_PID=$!
  DESK_PIDS+=("$DESK_PID")
  DESK_LOGS+=("$log")
  desk_log "started $name (pid $DESK_PID)"
}

desk_alive() { kill -0 "$1" 2>/dev/null; }
desk_expect_alive() { desk_alive "$1" || desk_fail "${2:-process $1 ended}"; }

# Every wait below is for an event, and its bound only keeps a failing scenario from hanging:
# a bound of SECONDS allows DESK_PATIENCE (4) times as long, since a busy machine starts
# programs and runs their event loops many times slower than an idle one.
DESK_PATIENCE=${DESK_PATIENCE:-4}
# desk_deadline SECONDS: the wall-clock time (ms) at which a wait of SECONDS gives up.
desk_deadline() {
  echo $(($(desk_now_ms) + $(awk -v s="$1" -v p="$DESK_PATIENCE" 'BEGIN { printf "%d", s * p * 1000 }')))
}

# desk_until SECONDS COMMAND...: retries COMMAND every 0.1 s until it succeeds; false when
# SECONDS (decimals allowed) have passed.
desk_until() {
  local deadline
  deadline=$(desk_deadline "$1"); shift
  until "$@"; do
    [ "$(desk_now_ms)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

desk_ended() { ! desk_alive "$1"; }

# desk_wait_exit PID [SECONDS]: waits for a process to end; its exit code is in DESK_EXIT.
desk_wait_exit() {
  desk_until "${2:-10}" desk_ended "$1" || return 1
  wait "$1" 2>/dev/null; DESK_EXIT=$?
  return 0
}

# desk_title WID: the window's title (_NET_WM_NAME, UTF-8). xdotool's own name search reads
# the legacy WM_NAME, which Qt writes as compound text for Chinese titles, and matched
# "^MorvaneLumora III$" against "MorvaneLumora III - 视频窗口".
desk_title() {
  LC_ALL=C.UTF-8 xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}

# desk_windows PID: every visible window of PID, one a line.
desk_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null; }

# desk_find_window PID [NAME_REGEX]: the first visible window of PID whose title matches.
desk_find_window() {
  local wid
  for wid in $(desk_windows "$1"); do
    desk_title "$wid" | grep -Eq -- "${2:-.}" && { echo "$wid"; return 0; }
  done
  return 1
}

# desk_wait_window PID [NAME_REGEX] [SECONDS]: prints the first visible window of PID whose
# title matches, once there is one.
desk_wait_window() {
  local pid=$1 name=${2:-.} deadline=$(desk_deadline "${3:-15}")
  until desk_find_window "$pid" "$name"; do
    desk_alive "$pid" || return 1
    [ "$(desk_now_ms)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# desk_open NAME TITLE_REGEX [ARGS...]: starts a program and waits for its first visible window
# whose title matches; the pid is in DESK_PID, the window in DESK_WINDOW. A program that shows
# no such window fails the scenario.
desk_open() {
  local name=$1 title=$2; shift 2
  desk_start "$name" "$@"
  DESK_WINDOW=$(desk_wait_window "$DESK_PID" "$title") || desk_fail "$name showed no window titled /$title/"
}

# desk_hold_mutex NAME: holds a program's single-instance mutex the way a first start does
# before its window exists; the holder's pid is in DESK_MUTEX_HOLDER.
desk_hold_mutex() {
  local folder=$XDG_RUNTIME_DIR/morvanelumora path
  mkdir -p -m 700 "$folder"
  path=$folder/mutex-$(printf %s "$1" | sha1sum | cut -c1-32)
  ( exec 9>"$path"; flock 9 && exec sleep 600 ) &
  DESK_MUTEX_HOLDER=$!
  DESK_PIDS+=("$DESK_MUTEX_HOLDER")
  desk_until 5 eval "! flock -n '$path' true" || desk_fail "the mutex $1 could not be held"
}

# desk_wait_menu PID [SECONDS]: prints a pop-up menu of PID once one shows: a window of its
# own on the screen (a child of the root window) that the window manager does not manage
# (override-redirect). Qt's menus here say neither popup nor menu in their window type.
desk_is_menu() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes' &&
    xwininfo -tree -id "$1" 2>/dev/null | grep -q '^ *Parent window id: .*(the root window)'
}
desk_find_menu() {
  local wid
  for wid in $(desk_windows "$1"); do
    desk_is_menu "$wid" && { echo "$wid"; return 0; }
  done
  return 1
}
desk_wait_menu() {
  local pid=$1 deadline=$(desk_deadline "${2:-5}")
  until desk_find_menu "$pid"; do
    [ "$(desk_now_ms)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# desk_has_fixed_size WID: true when the window tells the window manager one size as its
# smallest and largest (it offers no resizing).
desk_has_fixed_size() {
  local hints low high
  hints=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null)
  low=$(sed -n 's/.*minimum size: //p' <<<"$hints")
  high=$(sed -n 's/.*maximum size: //p' <<<"$hints")
  [ -n "$low" ] && [ "$low" = "$high" ]
}

# desk_menu_keys PID WID X Y KEYS...: right-clicks the window at (X, Y), waits for the pop-up
# menu of PID and types the keys into it.
desk_menu_keys() {
  local pid=$1 wid=$2 x=$3 y=$4
  shift 4
  desk_click "$wid" "$x" "$y" 3
  desk_wait_menu "$pid" >/dev/null || return 1
  sleep 0.3  # a key before the menu holds the keyboard is lost
  xdotool key --delay 80 "$@"
}

# desk_open_source_sheet PID MAIN: opens VarnPlayer's play-source sheet ("文件列表..." in the
# main window's context menu) and prints its window.
desk_open_source_sheet() {
  # From the bottom ("退出", "帮助...", "关于...", "文件列表..."): a disc drive adds an item above.
  desk_menu_keys "$1" "$2" 380 60 Up Up Up Up Return || return 1
  desk_wait_window "$1" "^文件播放列表" 5
}

# desk_open_audio_options PID MAIN: opens VarnAmp's options dialog ("设置...", the fourth item
# of the main window's menu) and prints its window.
desk_open_audio_options() {
  desk_menu_keys "$1" "$2" 160 40 Down Down Down Down Return || return 1
  desk_wait_window "$1" "^属性设置$" 5
}

# desk_close_audio_options WID: presses the options dialog's "关闭" (its bottom left); true
# once the dialog has gone.
desk_close_audio_options() {
  local height
  read -r _ _ _ height < <(desk_geometry "$1")
  desk_click "$1" 74 $((height - 21))
  desk_until 5 desk_ended_window "$1"
}

# desk_no_drives: an empty drive table, so no disc drive adds items to the programs' menus.
desk_no_drives() {
  printf '[Drives]\n' >"$MORVANE_CONFIG_DIR/drives.ini"
  export MORVANE_DRIVES=$MORVANE_CONFIG_DIR/drives.ini
}

# desk_geometry WID: "X Y W H" of the window as the X server has it.
desk_geometry() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "$X $Y $WIDTH $HEIGHT"
}

# desk_has_size WID "X Y W H": true when the window's width and height are those given.
desk_has_size() {
  local now
  now=$(desk_geometry "$1")
  [ "${now#* * }" = "${2#* * }" ]
}

# desk_has_width WID WIDTH: true when the window is WIDTH pixels wide.
desk_has_width() {
  local now
  now=$(desk_geometry "$1")
  read -r _ _ now _ <<<"$now"
  [ "$now" = "$2" ]
}

# desk_wm_state WID: the window's _NET_WM_STATE atoms, blank-separated.
desk_wm_state() {
  xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed -n 's/.*= //p' | tr -d ','
}
desk_has_state() { [[ " $(desk_wm_state "$1") " == *" $2 "* ]]; }
desk_lacks_state() { ! desk_has_state "$@"; }

# desk_mapped WID: true while the window is viewable; desk_ended_window: once it is not.
desk_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
desk_ended_window() { ! desk_mapped "$1"; }

desk_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# desk_activate WID: asks the window manager to activate the window (raise and focus).
# (windowactivate --sync can wait forever: a window the manager will not activate, such as
# the owner of a modal dialog, never reports.)
desk_activate() {
  desk_is_active "$1" && return 0
  xdotool windowactivate "$1" 2>/dev/null
  desk_until 2 desk_is_active "$1" || xdotool windowfocus "$1" 2>/dev/null
  sleep 0.1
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

# desk_tray_icons: the windows docked in the tray host (every window inside its panel; an
# icon sits in a socket window of the panel, not among the panel's direct children, and
# trayer's first window is a hidden leader, not the panel).
desk_tray_icons() {
  local panel
  for panel in $(xdotool search --onlyvisible --class trayer 2>/dev/null); do
    xwininfo -tree -id "$panel" 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'
  done
}

desk_window_pid() { xprop -id "$1" _NET_WM_PID 2>/dev/null | sed -n 's/.*= //p'; }

# desk_tray_icon_of PID: the window of PID that the tray host holds (its icon).
desk_tray_icon_of() {
  local wid
  for wid in $(desk_tray_icons); do
    [ "$(desk_window_pid "$wid")" = "$1" ] && { echo "$wid"; return 0; }
  done
  return 1
}

# desk_tray_icon PID [SECONDS]: prints the tray icon of PID once it is docked.
desk_tray_icon() {
  local pid=$1 deadline=$(desk_deadline "${2:-10}")
  until desk_tray_icon_of "$pid"; do
    desk_alive "$pid" || return 1
    [ "$(desk_now_ms)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}
