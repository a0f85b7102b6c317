#!/usr/bin/env bash
# A desktop for the desktop test pass: an X server (Xvfb), a window manager (openbox) and a
# tray host (trayer).
#   eval "$(bash scripts/desktop-session.sh start)"   prints the variables to export
#   (the X server takes the first free display number: a display already in use would bring
#   another window manager and tray host into the scenarios)
#   bash scripts/desktop-session.sh stop                          ends all three
set -euo pipefail
STATE=${MORVANE_DESKTOP_STATE:-${TMPDIR:-/tmp}/morvane-desktop-$(id -u)}

start() {
  mkdir -p "$STATE"
  rm -f "$STATE/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$STATE/display" >"$STATE/xvfb.log" 2>&1 &
  echo $! >"$STATE/pids"
  local tries=0
  until [ -s "$STATE/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then echo "Xvfb did not start" >&2; exit 1; fi
    sleep 0.1
  done
  local display=":$(head -n 1 "$STATE/display")"
  tries=0
  until DISPLAY=$display xdpyinfo >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then echo "Xvfb did not start on $display" >&2; exit 1; fi
    sleep 0.1
  done
  # No session bus: Qt's tray icon then uses the X tray protocol the tray host speaks. The
  # package's own configuration, never the user's: the scenarios count on its key bindings
  # (Alt+F4 closes) and on click-to-focus.
  DISPLAY=$display env -u DBUS_SESSION_BUS_ADDRESS openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml \
    >"$STATE/openbox.log" 2>&1 &
  echo $! >>"$STATE/pids"
  tries=0
  until DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then echo "openbox did not start" >&2; exit 1; fi
    sleep 0.1
  done
  DISPLAY=$display trayer --edge bottom --align right --widthtype pixel --width 160 --height 28 \
    --SetDockType true --transparent false >"$STATE/trayer.log" 2>&1 &
  echo $! >>"$STATE/pids"
  # The panel shows once trayer holds the tray selection (its first window is a hidden leader).
  tries=0
  until [ -n "$(DISPLAY=$display xdotool search --onlyvisible --class trayer 2>/dev/null)" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then echo "trayer did not start" >&2; exit 1; fi
    sleep 0.1
  done
  echo "export DISPLAY=$display"
  echo "unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY"
}

stop() {
  [ -f "$STATE/pids" ] || return 0
  tac "$STATE/pids" | while read -r pid; do kill "$pid" 2>/dev/null || true; done
  sleep 0.3
  tac "$STATE/pids" | while read -r pid; do kill -9 "$pid" 2>/dev/null || true; done
  rm -f "$STATE/pids"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start | stop" >&2; exit 2 ;;
esac
