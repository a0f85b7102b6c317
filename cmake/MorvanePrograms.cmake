# The programs of the suite, placed where the program folder wants them.
#
# morvane_add_program(<target>
#   [OUTPUT_NAME <file name>]       default: the target name
#   [DESTINATION <folder>]          below the program folder (bin/), e.g. tools/vpsprite
#   SOURCES <files...>
#   [LIBS <libraries...>]           platform_ui is always linked
#   [ART <sources...>]              DrawProgramArt: drawn at build time, embedded, and
#   [ART_LIBS <libraries...>]       registered by number when the program starts
#   [NO_SCREENSHOT_TEST]            otherwise `<target>_screenshots` runs --screenshots
#                                   into build/screenshots/<target>
#   [DESKTOP_ENTRY <file>])         installed as share/applications/morvanelumora-<target>.desktop,
#                                   with a launcher in bin/ and the drawn icon 128 (needs ART)
function(morvane_add_program target)
  cmake_parse_arguments(P "NO_SCREENSHOT_TEST" "OUTPUT_NAME;DESTINATION;DESKTOP_ENTRY" "SOURCES;LIBS;ART;ART_LIBS" ${ARGN})
  set(folder ${MORVANE_PROGRAM_DIR})
  if(P_DESTINATION)
    set(folder ${MORVANE_PROGRAM_DIR}/${P_DESTINATION})
  endif()
  add_executable(${target} ${P_SOURCES})
  target_link_libraries(${target} PRIVATE platform_ui ${P_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
  if(P_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME})
  endif()

  if(P_ART)
    set(art_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_art)
    string(MAKE_C_IDENTIFIER ${target}_art art_name)
    add_executable(${target}_art ${CMAKE_SOURCE_DIR}/platform/ui/art_generator/main.cpp ${P_ART})
    target_link_libraries(${target}_art PRIVATE platform_ui ${P_ART_LIBS})
    set_target_properties(${target}_art PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/build-tools BUILD_RPATH "${MORVANE_PROGRAM_DIR}")
    add_custom_command(OUTPUT ${art_dir}/art.qrc
      COMMAND ${target}_art ${art_dir}
      DEPENDS ${target}_art
      COMMENT "Drawing the pictures of ${target}")
    add_custom_command(OUTPUT ${art_dir}/art_qrc.cpp
      COMMAND Qt6::rcc --name ${art_name} -o ${art_dir}/art_qrc.cpp ${art_dir}/art.qrc
      DEPENDS ${art_dir}/art.qrc
      COMMENT "Embedding the pictures of ${target}")
    # Generated, and a large table of bytes: compiled on its own.
    set_source_files_properties(${art_dir}/art_qrc.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_sources(${target} PRIVATE ${art_dir}/art_qrc.cpp)
  endif()

  if(P_DESKTOP_ENTRY)
    morvane_install_desktop_entry(${target} ${CMAKE_CURRENT_SOURCE_DIR}/${P_DESKTOP_ENTRY} ${art_dir}/icons/128.png
      "${P_DESTINATION}")
  endif()

  if(NOT P_NO_SCREENSHOT_TEST)
    add_test(NAME ${target}_screenshots
      COMMAND ${target} --screenshots ${CMAKE_BINARY_DIR}/screenshots/${target})
    set_tests_properties(${target}_screenshots PROPERTIES LABELS ui TIMEOUT 60
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MORVANE_AUDIO=null;MORVANE_POWER=dry;MORVANE_AUDIO_CLOCK=virtual;MORVANE_MESSAGEBOX_ANSWER=1")
  endif()
endfunction()

# The program's desktop entry and icon, and bin/<program> linking to it in the program folder.
function(morvane_install_desktop_entry target entry icon destination)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(program ${MORVANE_INSTALL_PROGRAM_DIR}/${destination}/${name})
  cmake_path(NORMAL_PATH program)
  file(RELATIVE_PATH link ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${program})
  install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME morvanelumora-${target}.desktop)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME morvanelumora-${target}.png)
  install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ${link} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\" SYMBOLIC)")
endfunction()
