#!/usr/bin/env bash
# Cold compile cost of some targets' objects in a configured tree: deletes their objects and
# compiles them again without ccache, reporting CPU time (user+sys) and wall time.
# Usage: compile-cost.sh <build dir> <jobs> <targets...>   (links are not counted)
set -euo pipefail
build=$1 jobs=$2
shift 2
objects=()
for target in "$@"; do
  mapfile -t -O "${#objects[@]}" objects < <(ninja -C "$build" -t targets all |
    sed -n "s|^\([^:]*/CMakeFiles/$target\.dir/[^:]*\.o\): .*|\1|p")
done
(cd "$build" && rm -f "${objects[@]}")
times=$(mktemp)
CCACHE_DISABLE=1 /usr/bin/time -f '%U %S %e' -o "$times" ninja -C "$build" -j"$jobs" "${objects[@]}" >/dev/null
read -r user sys wall <"$times"
rm -f "$times"
echo "$build: ${#objects[@]} compile steps, CPU $(echo "$user + $sys" | bc) s, wall $wall s"
