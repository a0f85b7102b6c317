#!/usr/bin/env bash
# Installs the packages, builds everything and runs every test; then the sanitizer passes:
# ASan/UBSan over the unit and integration tests, TSan over the threaded libraries' tests.
# MORVANE_SANITIZER_PASSES=0 skips the sanitizer passes (a quick local run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=$(nproc)
BUILD=${MORVANE_BUILD_DIR:-build}
SECONDS=0
stage() { echo "== $1 (at ${SECONDS}s)"; }

stage "build"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_WERROR=ON
cmake --build "$BUILD" -j"$JOBS"
stage "tests"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 600 -LE desktop

# The desktop pass: the real programs on an X server with a window manager and a tray host,
# driven by X input, one scenario at a time.
stage "desktop tests"
export MORVANE_DESKTOP_STATE="$PWD/$BUILD/desktop-session"
eval "$(bash scripts/desktop-session.sh start :77)"
desktop_status=0
ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -L desktop || desktop_status=$?
bash scripts/desktop-session.sh stop
unset DISPLAY
[ "$desktop_status" = 0 ] || exit "$desktop_status"

if [ "${MORVANE_SANITIZER_PASSES:-1}" = 0 ]; then exit 0; fi
# -O1 and line tables only: quicker to build, and what the sanitizers' reports need. Warnings
# are the plain build's job: -O1 gives GCC other (false) format and bounds reports.
SANITIZED=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_WERROR=OFF -DMORVANE_BENCH=OFF
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
# The sanitizer builds reuse the plain build's generated media.
export MORVANE_FIXTURES="$PWD/$BUILD/fixtures"

stage "ASan/UBSan build"
cmake -S . -B build-asan "${SANITIZED[@]}" -DMORVANE_SANITIZE=address
cmake --build build-asan -j"$JOBS"
stage "ASan/UBSan tests"
# A test that fails once under the sanitizers' slower timing gets one more run.
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp" \
ASAN_OPTIONS=detect_stack_use_after_return=0:abort_on_error=0 \
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$JOBS" --timeout 900 -L 'unit|integration' \
    --repeat until-pass:2

# TSan: the graph, sound, engine, disc watcher, message and window tests. Qt is not built with
# TSan: once Qt has started a child process, TSan loses the order of later cross-thread work
# (a plain fork does not do this), so the tests that start peers run in a process of their own.
TSAN_TESTS=(platform_base_tests platform_media_graph_tests engine_graph_tests platform_audio_tests
  engine_audio_tests engine_mp3_tests engine_facade_tests engine_interface_tests engine_source_base_tests engine_dshow_tests engine_filters_tests
  platform_disc_tests platform_ui_tests varnamp_worker_tests)
stage "TSan build"
cmake -S . -B build-tsan "${SANITIZED[@]}" -DMORVANE_SANITIZE=thread
cmake --build build-tsan -j"$JOBS" --target "${TSAN_TESTS[@]}" vdrive
stage "TSan tests"
export TSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/tsan.supp halt_on_error=1 second_deadlock_stack=1"
status=0
run_tsan() {  # test binary, gtest filter
  echo "-- $1 $2"
  if ! MORVANE_PROGRAM_DIR="$PWD/build-tsan/bin" timeout 900 "build-tsan/test-bin/$1" \
      --gtest_filter="$2" --gtest_brief=1; then
    status=1
  fi
}
for test in "${TSAN_TESTS[@]}"; do
  if [ "$test" = platform_ui_tests ]; then
    run_tsan "$test" '-InstanceRegistry*'
    run_tsan "$test" 'InstanceRegistry*'
  else
    run_tsan "$test" '*'
  fi
done
stage "done"
exit $status
