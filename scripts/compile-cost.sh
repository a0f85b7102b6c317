#!/usr/bin/env bash
# Cold compile cost of some targets in a configured tree: runs the compile step of each of their
# objects (only those, not what they depend on) without ccache, <jobs> at a time, and reports CPU
# time (user+sys) and wall time. Links are not counted.
# Usage: compile-cost.sh <build dir> <jobs> <targets...>
set -euo pipefail
build=$1 jobs=$2
shift 2
pattern=$(IFS='|'; echo "$*")
mapfile -t objects < <(ninja -C "$build" -t targets all |
  sed -En "s#^([^:]*/CMakeFiles/($pattern)\.dir/[^:]*\.o): .*#\1#p")
commands=$(mktemp) times=$(mktemp)
for object in "${objects[@]}"; do ninja -C "$build" -t commands -s "$object"; done >"$commands"
(cd "$build" && CCACHE_DISABLE=1 /usr/bin/time -f '%U %S %e' -o "$times" \
  xargs -d '\n' -P "$jobs" -I{} bash -c {} <"$commands")
read -r user sys wall <"$times"
rm -f "$commands" "$times"
echo "$build: ${#objects[@]} compile steps, CPU $(echo "$user + $sys" | bc) s, wall $wall s"
