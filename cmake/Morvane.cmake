# Shared build settings and helpers.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Paths inside the source tree are hashed relative to it, so clones in other folders
  # (CI's fresh clone, work trees) share one cache.
  set(MORVANE_CCACHE ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${MORVANE_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${MORVANE_CCACHE})
endif()

# LLVM's linker links the many test programs and their debug information several times faster
# than the default one.
find_program(MORVANE_LLD ld.lld)
if(MORVANE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Unity builds: most of a compile step's time goes to the standard library's, Qt's and gtest's
# headers and to code generation for their templates, so compiling a batch of a target's
# sources in one step pays those once per batch. Every target defined after this line takes it.
if(MORVANE_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${MORVANE_UNITY_BATCH})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC reports a class with a file-local base or member only when it is defined outside the
    # main file, meant for headers; in a unity step every source is outside it, so the report
    # would name each test fixture in an anonymous namespace.
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

add_compile_options(-Wall -Wextra -Wsuggest-override)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Fields marked GUARDED_BY are only touched with their lock held (platform/base/mutex.h).
  add_compile_options(-Wthread-safety -Werror=thread-safety)
endif()
if(MORVANE_WERROR)
  add_compile_options(-Werror)
  # Every warning is an error in every build type. GCC 12's known false reports at -O3 are
  # silenced only around the code that meets them (platform/base/gcc_false_reports.h).
endif()

if(MORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MORVANE_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Every library a fuzz target links carries libFuzzer's coverage and the sanitizers, so the
  # fuzzer is guided through all of the code it runs, not just the target's own file. These are
  # the ASan/UBSan flags too: one such tree also runs the tests under ASan/UBSan
  # (MORVANE_SANITIZE=address adds its canary), the coverage hooks idle outside a fuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A shared module that must name every symbol it needs links with this. Not under clang's
# sanitizers: their runtime is linked into the program, and a module finds it there.
set(MORVANE_LINK_NO_UNDEFINED -Wl,-z,defs)
if(MORVANE_FUZZ OR (MORVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  set(MORVANE_LINK_NO_UNDEFINED)
endif()

if(MORVANE_SANITIZE STREQUAL "thread")
  if(MORVANE_FUZZ)
    message(FATAL_ERROR "MORVANE_FUZZ builds with ASan and UBSan, not with TSan")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(MORVANE_SANITIZE AND NOT MORVANE_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The build tree mirrors the installed program folder.
set(MORVANE_PROGRAM_DIR ${CMAKE_BINARY_DIR}/bin)
set(MORVANE_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/test-bin)
# Test media is generated once per build tree, or taken from another build tree's
# MORVANE_FIXTURES_FROM (CI's sanitizer and release builds use the plain build's).
set(MORVANE_FIXTURES_FROM "" CACHE PATH "Generated test media to use instead of generating it in this build")
if(MORVANE_FIXTURES_FROM)
  set(MORVANE_FIXTURE_DIR ${MORVANE_FIXTURES_FROM})
else()
  set(MORVANE_FIXTURE_DIR ${CMAKE_BINARY_DIR}/fixtures)
endif()
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${MORVANE_PROGRAM_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${MORVANE_PROGRAM_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# Programs find libVPlayer.so and plug-ins in their own folder or two levels up (tools/x/).
set(CMAKE_BUILD_RPATH "\$ORIGIN;\$ORIGIN/..;\$ORIGIN/../..")
set(CMAKE_INSTALL_RPATH "\$ORIGIN;\$ORIGIN/..;\$ORIGIN/../..")

include(${CMAKE_CURRENT_LIST_DIR}/MorvaneInstall.cmake)

find_package(GTest REQUIRED)
include(GoogleTest)

# morvane_add_gtest(NAME <name> SOURCES <files...> [LIBS <libs...>]
#                   [LABELS unit|integration|ui] [ENV <VAR=value...>] [SERIAL]
#                   [TIMEOUT <seconds per test, default 120>])
# SERIAL: the tests measure real-time behaviour and run alone, not beside other tests; their
# label is `realtime`, or `<label>-realtime` with a label given (CI runs them once more with
# every core busy, `-L realtime`). One label each: test discovery cannot carry a list. Without
# MORVANE_TESTS the test programs are defined but built only when asked for.
function(morvane_add_gtest)
  cmake_parse_arguments(T "SERIAL" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(T_SERIAL AND T_LABELS)
    set(T_LABELS ${T_LABELS}-realtime)
  elseif(T_SERIAL)
    set(T_LABELS realtime)
  elseif(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  if(MORVANE_TEST_OPTIMIZE)
    target_compile_options(${T_NAME} PRIVATE ${MORVANE_TEST_OPTIMIZE})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MORVANE_TEST_BIN_DIR}
    BUILD_RPATH "${MORVANE_PROGRAM_DIR}")
  if(NOT MORVANE_TESTS)
    set_target_properties(${T_NAME} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
  # The test program sets these itself (test discovery cannot carry a list of variables); the
  # first entry for a variable counts, so ENV comes before the defaults it may replace.
  # MORVANE_POWER=dry comes first of all: no test ever powers the machine off.
  set(env MORVANE_POWER=dry ${T_ENV} MORVANE_FIXTURES=${MORVANE_FIXTURE_DIR}
      MORVANE_PROGRAM_DIR=${MORVANE_PROGRAM_DIR} MORVANE_AUDIO=null QT_QPA_PLATFORM=offscreen)
  set(entries)
  foreach(entry IN LISTS env)
    string(APPEND entries "\"${entry}\",")
  endforeach()
  target_compile_definitions(${T_NAME} PRIVATE "MORVANE_TEST_ENVIRONMENT=${entries}")
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  # Listing a test program's cases can take seconds on a busy machine (the default bound is 5 s,
  # and a timed-out listing fails the whole ctest run).
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${T_LABELS}" RUN_SERIAL ${serial} TIMEOUT ${T_TIMEOUT})
endfunction()

# A libFuzzer target (ASan and UBSan too): morvane_add_fuzzer(NAME <name>_fuzzer SOURCES <files...>
# [LIBS <libraries...>]). Only a clang build with MORVANE_FUZZ defines it; its seeds live in
# <folder>/fuzz/corpus/<name>_fuzzer/ (CI's fuzz pass runs every target from them).
function(morvane_add_fuzzer)
  if(NOT MORVANE_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_include_directories(${F_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
endfunction()

# A desktop scenario: a bash script that drives the real programs on the desktop pass's X
# server, window manager and tray host (scripts/desktop-session.sh) by X input. Label
# `desktop`, excluded from the plain test run; scenarios run one at a time (they share the
# screen, the keyboard focus and the tray).
function(morvane_add_desktop_test)
  cmake_parse_arguments(T "" "NAME;SCRIPT;TIMEOUT" "" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  add_test(NAME desktop.${T_NAME} COMMAND bash ${T_SCRIPT})
  set_tests_properties(desktop.${T_NAME} PROPERTIES LABELS desktop RUN_SERIAL TRUE
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "MORVANE_PROGRAM_DIR=${MORVANE_PROGRAM_DIR};MORVANE_FIXTURES=${MORVANE_FIXTURE_DIR};DESKTOP_LIB=${CMAKE_SOURCE_DIR}/tests/desktop/lib.sh;DESKTOP_SHOTS=${CMAKE_BINARY_DIR}/desktop-shots;MORVANE_POWER=dry")
endfunction()
