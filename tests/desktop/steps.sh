# Further steps of the desktop scenarios (sourced after lib.sh): single-instance mutexes, windows
# by exact title, tray icons of a program.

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

# desk_wait_titled PID TITLE [SECONDS]: prints the first visible window of PID titled exactly
# TITLE (xdotool's name patterns do not match every non-ASCII title).
desk_wait_titled() {
  local pid=$1 title=$2 limit=${3:-15} i=0 w
  while [ $i -lt $((limit * 10)) ]; do
    for w in $(desk_windows "$pid"); do
      [ "$(desk_title "$w")" = "$title" ] && { echo "$w"; return 0; }
    done
    desk_alive "$pid" || return 1
    i=$((i + 1)); sleep 0.1
  done
  return 1
}

# desk_tray_icon_of PID: the window of PID that the tray host holds (its icon).
desk_tray_icon_of() {
  local w parent depth
  for w in $(xdotool search --pid "$1" 2>/dev/null); do
    parent=$w
    for depth in 1 2 3 4; do
      parent=$(xwininfo -tree -id "$parent" 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-fA-F]*\).*/\1/p')
      case "$parent" in ''|0x0) break ;; esac  # the root has no parent (an id 0 would ask for a click)
      xprop -id "$parent" WM_CLASS 2>/dev/null | grep -q '"trayer"' && { echo "$w"; return 0; }
    done
  done
  return 1
}
