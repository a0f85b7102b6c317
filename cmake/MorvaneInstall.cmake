# `cmake --install`: the program folder as the build tree has it (bin/) goes to
# lib/morvanelumora; the programs with a desktop entry get a launcher in bin/, their entry in
# share/applications and their icon in share/icons. Nothing sets a file association or an
# autostart entry: those stay the user's choices on the programs' own pages.
include(GNUInstallDirs)
set(MORVANE_INSTALL_PROGRAM_DIR lib/morvanelumora)

function(morvane_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    morvane_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every program, library and plug-in built into the program folder, except what is marked
# MORVANE_NOT_INSTALLED (tools for tests and developers).
function(morvane_install_program_folder)
  morvane_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(excluded)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      get_target_property(folder ${target} LIBRARY_OUTPUT_DIRECTORY)
    else()
      continue()
    endif()
    cmake_path(IS_PREFIX MORVANE_PROGRAM_DIR "${folder}" NORMALIZE inside)
    if(NOT folder OR NOT inside)
      continue()
    endif()
    file(RELATIVE_PATH relative ${MORVANE_PROGRAM_DIR} ${folder})
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
      set(name ${target})
    endif()
    if(NOT type STREQUAL "EXECUTABLE")
      set(name ${CMAKE_SHARED_LIBRARY_PREFIX}${name}${CMAKE_SHARED_LIBRARY_SUFFIX})
    endif()
    cmake_path(APPEND folder ${name} OUTPUT_VARIABLE file)
    cmake_path(NORMAL_PATH file)
    string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" escaped "${file}")
    list(APPEND excluded REGEX "^${escaped}$" EXCLUDE)
    get_target_property(skip ${target} MORVANE_NOT_INSTALLED)
    if(NOT skip)
      install(TARGETS ${target} RUNTIME DESTINATION ${MORVANE_INSTALL_PROGRAM_DIR}/${relative}
                                LIBRARY DESTINATION ${MORVANE_INSTALL_PROGRAM_DIR}/${relative})
    endif()
  endforeach()
  # The rest of the folder: skins, help, plug-in data, the programs' settings templates.
  # engines.ini names the build tree: the installation writes its own below.
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" escaped "${MORVANE_PROGRAM_DIR}/engines.ini")
  install(DIRECTORY ${MORVANE_PROGRAM_DIR}/ DESTINATION ${MORVANE_INSTALL_PROGRAM_DIR}
    ${excluded} REGEX "^${escaped}$" EXCLUDE)
  install(CODE "file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MORVANE_INSTALL_PROGRAM_DIR}/engines.ini\"
    \"[RealMedia]\\nFolder=\${CMAKE_INSTALL_PREFIX}/${MORVANE_INSTALL_PROGRAM_DIR}\\n\")")
endfunction()
