# The program on Windows, built with a Windows Qt; the cross build on Linux has
# no Qt and leaves it out. It adds the program icon, made from our own pixel
# art, and a version resource, and an install step that lays Qt's libraries and
# plugins beside the installed program with windeployqt when that is found.
# Included from the folder that makes the program, after its install rule.
enable_language(RC)
include(GNUInstallDirs)

set(zk_windows_dir ${CMAKE_SOURCE_DIR}/res/windows)

add_executable(xpm2ico ${zk_windows_dir}/xpm2ico.cpp)
target_link_libraries(xpm2ico PRIVATE Qt6::Gui)
# A build tool, not part of what ships beside the program.
set_target_properties(xpm2ico PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# Small sizes take drawings of their own where there are any.
set(zk_icon_drawings)
foreach(name AppIcon16 AppIcon32 AppIcon)
  if(EXISTS ${CMAKE_SOURCE_DIR}/res/art/${name}.xpm)
    list(APPEND zk_icon_drawings ${CMAKE_SOURCE_DIR}/res/art/${name}.xpm)
  endif()
endforeach()
set(ZK_ICO_FILE ${CMAKE_CURRENT_BINARY_DIR}/Zettelkram.ico)
add_custom_command(OUTPUT ${ZK_ICO_FILE}
  COMMAND xpm2ico ${ZK_ICO_FILE} ${zk_icon_drawings}
  DEPENDS xpm2ico ${zk_icon_drawings}
  COMMENT "Program icon Zettelkram.ico"
  VERBATIM)

# The version resource takes three numbers from the project's version.
set(ZK_VERSION_MINOR 0)
set(ZK_VERSION_PATCH 0)
if(PROJECT_VERSION_MINOR)
  set(ZK_VERSION_MINOR ${PROJECT_VERSION_MINOR})
endif()
if(PROJECT_VERSION_PATCH)
  set(ZK_VERSION_PATCH ${PROJECT_VERSION_PATCH})
endif()
set(zk_rc ${CMAKE_CURRENT_BINARY_DIR}/Zettelkram.rc)
configure_file(${zk_windows_dir}/Zettelkram.rc.in ${zk_rc} @ONLY)
set_source_files_properties(${zk_rc} PROPERTIES OBJECT_DEPENDS ${ZK_ICO_FILE})
target_sources(zettelkram PRIVATE ${zk_rc})

find_program(ZK_WINDEPLOYQT windeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
if(ZK_WINDEPLOYQT)
  install(CODE "execute_process(
    COMMAND \"${ZK_WINDEPLOYQT}\" --no-translations
      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:zettelkram>\"
    COMMAND_ERROR_IS_FATAL ANY)")
else()
  message(STATUS "windeployqt not found: the installed program needs Qt's libraries on its PATH")
endif()
