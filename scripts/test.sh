#!/usr/bin/env bash
# Installs the packages, builds everything and runs every test, then the other passes:
#   plain     -O3 with -Werror (the packagers' optimisation, so its warnings are the release
#             build's too) and line tables, test and benchmark programs at -O2; every test but the
#             `desktop` ones
#   desktop   the real programs on an X server with a window manager and a tray host, driven by
#             X input (tests labelled `desktop`, one at a time)
#   load      the `realtime` tests and the desktop scenarios again, every core kept busy by
#             processes at the lowest priority
#   fuzz      every libFuzzer target, a bounded run from its seed corpus, in the background
#   asan      ASan/UBSan over every test but the `desktop` ones, and its leak canary
#             (fuzz and asan share one clang build, made in the background behind the plain tests;
#             it also checks the lock annotations, -Wthread-safety, of everything it compiles)
#   tsan      TSan over the threaded libraries' tests, and its race canaries
# Builds share one ccache; the sanitizer builds take the plain build's test media. Every tree is a
# unity build (several sources per compile step): a cold run on 2 cores fits CI's time only so.
# The plain tests run one per core; under the sanitizers tests mostly wait (slowed sound, timers,
# child processes), so ctest runs twice as many there. The `realtime` ones run alone.
# MORVANE_SANITIZER_PASSES=0 runs the plain, desktop and load passes only (a quick local run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
ROOT=$PWD
JOBS=$(nproc)
SANITIZED_TEST_JOBS=$((2 * JOBS))
BUILD=${MORVANE_BUILD_DIR:-build}
LOGS=$ROOT/build-logs
FUZZ_SECONDS=${MORVANE_FUZZ_SECONDS:-30}
export CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-30G}
SECONDS=0
stage() { echo "== $1 (at ${SECONDS}s)"; }

# What failed, said again at the very end: a long log may be cut in its middle.
FAILURES=$LOGS/failures
mkdir -p "$LOGS" && rm -f "$FAILURES"
record_failure() { echo "$*" >>"$FAILURES"; }
ctest_in() {  # test dir, ctest arguments...: a failed run records its failed tests
  ctest --test-dir "$@" && return 0
  record_failure "ctest in $1: $(tr '\n' ' ' 2>/dev/null <"$1/Testing/Temporary/LastTestsFailed.log")"
  return 1
}

# -O1 and line tables only: quicker to build, and what the sanitizers' reports need. Warnings
# are the plain build's job: -O1 gives GCC other (false) format and bounds reports
# (clang's lock check is an error in every build).
# The sanitizer builds take the plain build's generated media.
SANITIZED=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_WERROR=OFF -DMORVANE_BENCH=OFF -DMORVANE_UNITY=ON
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  "-DMORVANE_FIXTURES_FROM=$ROOT/$BUILD/fixtures")

# Sanitizer reports go to files under $1 (also those of child processes and of a test's
# every attempt); any file there fails the pass.
fresh_report_dir() { rm -rf "$1" && mkdir -p "$1"; }
no_sanitizer_reports() {  # folder, pass name
  local reports
  reports=$(find "$1" -type f | sort)
  if [ -n "$reports" ]; then
    echo "!! $2: sanitizer reports:"
    record_failure "$2 reports: $(find "$1" -type f -exec grep -h '^SUMMARY:\|^ *#[0-3] ' {} + | head -n 20 | tr '\n' ' ' || true)"
    for report in $reports; do echo "-- $report"; cat "$report"; done
    return 1
  fi
}
# A canary is a planted fault: its report must be there, or the pass cannot see our faults.
canary_reported() {  # report folder, pattern that names the planted fault, canary name
  if ! grep -rlq -- "$2" "$1" 2>/dev/null; then
    echo "!! canary $3 was not reported: the suppressions hide our own faults"
    record_failure "canary $3 was not reported"
    find "$1" -type f -exec cat {} + 2>/dev/null || true
    return 1
  fi
  echo "-- canary $3 reported"
}

pass_plain_build() {
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_WERROR=ON -DMORVANE_UNITY=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O3 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O3 -g1 -DNDEBUG" \
    -DMORVANE_TEST_OPTIMIZE=-O2 &&
    cmake --build "$BUILD" -j"$JOBS"
}

pass_plain_tests() {
  ctest_in "$BUILD" --output-on-failure -j"$JOBS" --timeout 600 -LE desktop
}

pass_desktop() {
  export MORVANE_DESKTOP_STATE="$ROOT/$BUILD/desktop-session"
  local status=0
  (
    eval "$(bash scripts/desktop-session.sh start)"
    ctest_in "$BUILD" --output-on-failure --timeout 300 -L desktop
  ) || status=1
  bash scripts/desktop-session.sh stop
  return $status
}

# Keeps every core busy at the lowest priority while the given command runs: a test that
# measures time must measure what it means (the clock of the code under test, the delay it
# saw), and a wait must wait for its event, not for a time an idle machine needs.
with_busy_cores() {
  local hogs=() status=0
  for _ in $(seq "$(nproc)"); do
    # SCHED_IDLE: a core the background builds want is theirs; the hogs fill what is left.
    chrt --idle 0 nice -n 19 bash -c 'while :; do :; done' &
    hogs+=($!)
  done
  "$@" || status=1
  kill "${hogs[@]}" 2>/dev/null || true
  wait "${hogs[@]}" 2>/dev/null || true
  return $status
}

pass_load() {
  local status=0
  with_busy_cores ctest_in "$BUILD" --output-on-failure --timeout 600 -L realtime -LE desktop || status=1
  with_busy_cores pass_desktop || status=1
  return $status
}

# A build that takes the plain build's media must not write into it: the plain tests read it
# while the background builds run.
leaves_media_alone() {  # build dir, targets...
  local writers
  writers=$(ninja -C "$1" -t commands "${@:2}" | grep -v -- ' -c ' | grep -F -- "$MORVANE_FIXTURES" || true)
  [ -z "$writers" ] || { echo "!! $1 writes into $MORVANE_FIXTURES:"; echo "$writers"; return 1; }
}

# One clang tree serves the fuzz targets and the ASan/UBSan tests: every library carries
# libFuzzer's coverage (idle outside a fuzzer) and ASan/UBSan, and clang checks the lock
# annotations of all of it. Built in the background behind the plain tests.
fuzz_targets() {
  ninja -C build-asan -t targets all | grep -v '^cmake_object_order' |
    sed -n 's/^\([A-Za-z0-9_]*_fuzzer\): .*/\1/p' | sort -u
}
pass_sanitized_build() {
  CC=clang CXX=clang++ cmake -S . -B build-asan "${SANITIZED[@]}" -DMORVANE_FUZZ=ON \
    -DMORVANE_SANITIZE=address || return 1
  leaves_media_alone build-asan all || return 1
  local targets
  targets=$(fuzz_targets)
  [ -n "$targets" ] || { echo "!! no fuzz targets"; return 1; }
  # shellcheck disable=SC2086
  cmake --build build-asan -j"$JOBS" --target all $targets
}

pass_fuzz() {
  local targets work=$ROOT/build-asan/fuzz-runs status=0 pids=() names=()
  targets=$(fuzz_targets)
  rm -rf "$work" && mkdir -p "$work"
  for target in $targets; do
    local seeds
    seeds=$(find . -path ./build\* -prune -o -type d -path "*/fuzz/corpus/$target" -print | head -n1)
    if [ -z "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
      echo "!! $target has no seed corpus (<folder>/fuzz/corpus/$target)"; status=1; continue
    fi
    mkdir -p "$work/$target/corpus"
    # At most one run per core at a time: each is bounded by its own time, not by the others'.
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
    (cd "$work/$target" && "$ROOT/build-asan/bin/$target" -max_total_time="$FUZZ_SECONDS" -timeout=30 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$target/" corpus "$ROOT/$seeds" \
       >"$work/$target/log" 2>&1; echo $? >"$work/$target/status") &
    pids+=($!) names+=("$target")
  done
  wait
  for i in "${!pids[@]}"; do
    if [ "$(cat "$work/${names[$i]}/status" 2>/dev/null)" = 0 ]; then
      echo "-- ${names[$i]}: $(grep -m1 'INITED\|cov:' "$work/${names[$i]}/log" || true) ... $(grep 'stat::number_of_executed_units' "$work/${names[$i]}/log" || true)"
    else
      echo "!! ${names[$i]} failed:"; tail -n 60 "$work/${names[$i]}/log"; status=1
      record_failure "fuzz target ${names[$i]}"
    fi
  done
  return $status
}

pass_asan() {
  local reports=$ROOT/build-asan/sanitizer-reports canaries=$ROOT/build-asan/canary-reports
  # print_suppressions=0: a clean run writes no report file (any file fails the pass).
  export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1"
  fresh_report_dir "$canaries"
  # Full stacks (libdvdread has no frame pointers): the report names the canary's own line.
  LSAN_OPTIONS="$LSAN_OPTIONS:fast_unwind_on_malloc=0" ASAN_OPTIONS="log_path=$canaries/asan:fast_unwind_on_malloc=0" \
    build-asan/test-bin/lsan_canary_dvd_reader_leak "$MORVANE_FIXTURES/dvd/dvd-folder" || true
  canary_reported "$canaries" "dvd_reader_leak.cpp" "unclosed DVD reader" || return 1
  # Rerun a test only when it timed out (slower timing under the sanitizers); a report in any
  # attempt fails the pass.
  fresh_report_dir "$reports"
  local status=0
  ASAN_OPTIONS="detect_stack_use_after_return=0:abort_on_error=0:log_path=$reports/asan" \
  UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$reports/ubsan" \
    ctest_in build-asan --output-on-failure -j"$SANITIZED_TEST_JOBS" --timeout 900 -LE desktop \
      --repeat after-timeout:2 || status=1
  no_sanitizer_reports "$reports" "ASan/UBSan" || status=1
  return $status
}

# TSan: the threaded libraries' and programs' tests, as <test program>[:<gtest filter>]. Qt is
# not built with TSan: once Qt has started a child process, TSan loses the order of later
# cross-thread work (a plain fork does not do this), so the tests that start peers run in a
# process of their own. The network source's tests run their HTTP server on threads of the test
# process, without a child.
# The window tests that start threads of Qt's own (the file dialogs' thread pool and file
# information gatherer, the list view's): Qt hands work between them through futex locks and
# atomics TSan cannot see. They run apart with tsan-qt-threads.supp added, which ignores what
# Qt does itself; every other run keeps Qt checked.
QT_THREAD_TESTS='FileDialogServices*:WinApp.DialogsAskedForAfterTheSessionEndedAreAnsweredAtOnce:ListCtrl.ReportWithChecksColumnsMultiSelectSortAndLabelEdits'
TSAN_QT_THREAD_RUNS=("platform_ui_tests:$QT_THREAD_TESTS")
TSAN_RUNS=(platform_base_tests platform_media_graph_tests engine_graph_tests platform_audio_tests
  engine_audio_tests engine_mp3_tests engine_facade_tests engine_interface_tests engine_source_base_tests
  engine_dshow_tests engine_filters_tests platform_disc_tests varnamp_worker_tests
  "platform_ui_tests:-InstanceRegistry*:$QT_THREAD_TESTS"
  'platform_ui_tests:InstanceRegistry*'
  varnripper_rip_tests engine_cdaudio_tests
  'engine_facade_integration_tests:DvdSource*' engine_dvd_tests engine_realmedia_module_tests
  toolkit_engine_tests)
pass_tsan_build() {
  local programs
  mapfile -t programs < <(printf '%s\n' "${TSAN_RUNS[@]%%:*}" | sort -u)
  cmake -S . -B build-tsan "${SANITIZED[@]}" -DMORVANE_SANITIZE=thread &&
    leaves_media_alone build-tsan "${programs[@]}" &&
    cmake --build build-tsan -j"$JOBS" --target "${programs[@]}" vdrive vprealengine \
      tsan_canary_qt_handler_race tsan_canary_library_copy_race
}
pass_tsan() {
  local reports=$ROOT/build-tsan/sanitizer-reports canaries=$ROOT/build-tsan/canary-reports
  local flags="halt_on_error=1 second_deadlock_stack=1 print_suppressions=0"
  local options="suppressions=$ROOT/tests/sanitizers/tsan.supp $flags"
  # Each canary: program and argument, a frame of the planted race's report, what it plants.
  local canary program argument frame what
  for canary in "tsan_canary_qt_handler_race||ReadInTimerHandler|race in a Qt-run handler" \
    "tsan_canary_library_copy_race|qt|QByteArray::QByteArray(char const*|our buffer raced through Qt's copy" \
    "tsan_canary_library_copy_race|ffmpeg|av_packet_ref|our buffer raced through FFmpeg's copy"; do
    IFS='|' read -r program argument frame what <<<"$canary"
    fresh_report_dir "$canaries"
    TSAN_OPTIONS="$options log_path=$canaries/tsan" "build-tsan/test-bin/$program" ${argument:+"$argument"} || true
    canary_reported "$canaries" "$frame" "$what" || return 1
  done
  fresh_report_dir "$reports"
  cat tests/sanitizers/tsan.supp tests/sanitizers/tsan-qt-threads.supp >build-tsan/tsan-qt-threads.supp
  local status=0 run program filter supp
  for run in "${TSAN_RUNS[@]}" "${TSAN_QT_THREAD_RUNS[@]/#/qt-threads:}"; do
    supp=$ROOT/tests/sanitizers/tsan.supp
    if [ "${run%%:*}" = qt-threads ]; then run=${run#qt-threads:} supp=$ROOT/build-tsan/tsan-qt-threads.supp; fi
    program=${run%%:*} filter='*'
    [ "$program" = "$run" ] || filter=${run#*:}
    echo "-- $program $filter"
    TSAN_OPTIONS="suppressions=$supp $flags log_path=$reports/tsan" MORVANE_PROGRAM_DIR="$ROOT/build-tsan/bin" \
      timeout 900 "build-tsan/test-bin/$program" --gtest_filter="$filter" --gtest_brief=1 ||
      { status=1; record_failure "TSan: $program $filter"; }
  done
  no_sanitizer_reports "$reports" "TSan" || status=1
  return $status
}

# Runs a pass in the background at a low priority (so it takes mostly the cores the
# foreground passes leave idle), its output in build-logs/. Of two background passes, the one
# at the higher nice value gets the smaller share of the idle cores.
BACKGROUND_PIDS=() BACKGROUND_NAMES=()
in_background() {  # name, nice value, function
  mkdir -p "$LOGS"
  (renice -n "$2" -p "$BASHPID" >/dev/null && "$3" >"$LOGS/$1.log" 2>&1) &
  BACKGROUND_PIDS+=($!) BACKGROUND_NAMES+=("$1")
}
kill_tree() {  # pid: that process and every process below it
  local child
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
# A run that stops early takes its background passes with it.
trap 'for pid in "${BACKGROUND_PIDS[@]}"; do [ -z "$pid" ] || kill_tree "$pid"; done' EXIT
wait_background() {  # [name]: that pass only, else every pass not yet waited for
  local status=0
  for i in "${!BACKGROUND_PIDS[@]}"; do
    local name=${BACKGROUND_NAMES[$i]}
    [ -n "${BACKGROUND_PIDS[$i]}" ] || continue
    [ -z "${1:-}" ] || [ "$name" = "$1" ] || continue
    if wait "${BACKGROUND_PIDS[$i]}"; then
      stage "$name passed"; tail -n 40 "$LOGS/$name.log"
    else
      stage "$name FAILED"; tail -n 200 "$LOGS/$name.log"; status=1
      record_failure "background pass $name"
    fi
    BACKGROUND_PIDS[$i]=
  done
  return $status
}

finish() {
  stage "done (status $status)"
  if [ -s "$FAILURES" ]; then echo "!! what failed:"; cat "$FAILURES"; fi
  exit "$status"
}

status=0
# The sanitizer builds take the plain build's generated media (when their tests run), so they
# can start at once, in the background behind the plain build: the ASan/UBSan tree first (its
# tests come first), the TSan tree in what is left.
export MORVANE_FIXTURES="$ROOT/$BUILD/fixtures"
if [ "${MORVANE_SANITIZER_PASSES:-1}" != 0 ]; then
  in_background sanitized-build 15 pass_sanitized_build
  in_background tsan-build 19 pass_tsan_build
fi
stage "plain build"
pass_plain_build || { status=1; record_failure "plain build"; finish; }
stage "plain tests"
pass_plain_tests || status=1
stage "desktop tests"
pass_desktop || status=1
stage "load: realtime tests and desktop scenarios with every core busy"
pass_load || status=1
if [ "${MORVANE_SANITIZER_PASSES:-1}" = 0 ]; then
  finish
fi

stage "waiting for the sanitized build"
if wait_background sanitized-build; then
  in_background fuzz 19 pass_fuzz
  stage "ASan/UBSan"
  pass_asan || status=1
else
  status=1
fi
stage "waiting for the TSan build"
if wait_background tsan-build; then
  stage "TSan"
  pass_tsan || status=1
else
  status=1
fi
stage "waiting for the background passes"
wait_background || status=1
finish
