#!/usr/bin/env bash
# Installs the build (argument: the build folder) into a temporary prefix and checks what a
# user gets: a valid desktop entry, icon and launcher per program, each program started from
# the prefix draws its screenshots, nothing in the prefix points into the build tree, no test
# program is installed, neither installing nor drawing the screenshots sets a file
# association or an autostart entry, and a plain start of VarnAmp makes it the desktop's
# audio-CD handler (and nothing more).
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
folder=$prefix/lib/morvanelumora

# Only the installation, never the build tree, may be used from here on.
unset MORVANE_PROGRAM_DIR MORVANE_FIXTURES LD_LIBRARY_PATH MORVANE_REALMEDIA_ENGINE_DIR XDG_CURRENT_DESKTOP
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

for elf in $(find "$prefix" -type f \( -name '*.so' -o -perm -u+x \)); do
  if file -b "$elf" | grep -q '^ELF'; then
    if readelf -d "$elf" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then fail "$elf looks for libraries in the build tree"; fi
  fi
done
grep -qxF "Folder=$folder" "$folder/engines.ini" || fail "engines.ini does not name the installed program folder"
[ -e "$folder/libVPlayer.so" ] || fail "no libVPlayer.so"
[ -z "$(find "$prefix" -name 'shelldemo*' -o -name vdrive)" ] || fail "a test program is installed"

for program in varnplayer varnamp discsprite vpsprite varnripper; do
  entry=$prefix/share/applications/morvanelumora-$program.desktop
  [ -f "$entry" ] || fail "no desktop entry for $program"
  desktop-file-validate "$entry" || fail "$entry is not valid"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  file -b "$prefix/share/icons/hicolor/32x32/apps/$icon.png" | grep -q '^PNG image data, 32 x 32' || fail "no icon $icon"
  launcher=$prefix/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$launcher" ] || fail "no launcher for $program"
  shots=$work/screenshots/$program
  QT_QPA_PLATFORM=offscreen MORVANE_AUDIO=null MORVANE_AUDIO_CLOCK=virtual MORVANE_MESSAGEBOX_ANSWER=1 \
    timeout 120 "$launcher" --screenshots "$shots" || fail "$program did not start from the installation"
  [ -n "$(find "$shots" -name '*.png' 2>/dev/null)" ] || fail "$program drew no screenshot"
  echo "ok $program"
done

associations() {
  find "$prefix" "$HOME" \( -name 'mimeapps.list' -o -name '*-mimeapps.list' -o -name autostart \
    -o -name 'defaults.list' \) -print
}
[ -z "$(associations)" ] || fail "a file association or autostart entry was set: $(associations)"

# A plain start of VarnAmp registers it as the audio-CD handler, keeping nothing else.
mimeapps=$XDG_CONFIG_HOME/mimeapps.list
QT_QPA_PLATFORM=offscreen MORVANE_AUDIO=null "$prefix/bin/varnamp" >"$work/varnamp.log" 2>&1 &
varnamp=$!
deadline=$((SECONDS + 120))
until grep -qxF 'x-content/audio-cdda=varnamp.audiocd.desktop;' "$mimeapps" 2>/dev/null; do
  kill -0 "$varnamp" 2>/dev/null || { cat "$work/varnamp.log"; fail "varnamp ended before registering"; }
  [ $SECONDS -lt $deadline ] || { kill "$varnamp"; fail "varnamp did not register as the audio-CD handler"; }
  sleep 0.2
done
kill "$varnamp" && wait "$varnamp" || true
handler=$XDG_DATA_HOME/applications/varnamp.audiocd.desktop
grep -qxF "Exec=\"$folder/varnamp\" %U" "$handler" || fail "the audio-CD handler does not start the installed program: $(cat "$handler")"
[ "$(associations)" = "$mimeapps" ] || fail "more than the audio-CD handler was set: $(associations)"
[ -z "$(grep '=' "$mimeapps" | grep -v '^x-content/audio-cdda=')" ] || fail "more than the audio-CD handler was set: $(cat "$mimeapps")"
echo "ok varnamp is the audio-CD handler"
echo "installed suite checked"
