# make uninstall: removes what make install (cmake --install) put into a
# prefix, as its install manifest lists it, and nothing else.
#   cmake -DPREFIX=DIR -P cmake/Uninstall.cmake    (DESTDIR from the environment)
# A file changed since it was installed is kept and named; a folder goes only
# when an install made it and it is left empty. The shipped data
# has a folder of its own (share/zettelkram/shipped), so an install into
# ~/.local never lists the learner's grammar file, which lies one folder up;
# the learner's own files, the settings, the state folder and the font copy
# are never listed, so they stay (the README says how to remove them).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallManifest.cmake)

if(NOT PREFIX)
  message(FATAL_ERROR "Usage: cmake -DPREFIX=DIR -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
get_filename_component(prefix "${PREFIX}" ABSOLUTE)
set(destdir "$ENV{DESTDIR}")
set(home_dir "${destdir}${prefix}/share/zettelkram")
set(manifest "${home_dir}/install-manifest.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "Nothing to uninstall: ${manifest} is not there "
    "(was Zettelkram installed with this PREFIX and DESTDIR?)")
endif()

zk_read_install_manifest("${manifest}" paths hashes)
set(removed 0)
foreach(path hash IN ZIP_LISTS paths hashes)
  set(file "${destdir}${path}")
  if(IS_SYMLINK "${file}" OR NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    continue()
  endif()
  file(SHA256 "${file}" now)
  if(now STREQUAL hash)
    file(REMOVE "${file}")
    math(EXPR removed "${removed} + 1")
  else()
    message(STATUS "Kept, changed since it was installed: ${file}")
  endif()
endforeach()
file(REMOVE "${manifest}")

# The folders the installs made go when nothing is left in them, the deepest
# first (in descending order a folder comes after the folders in it); a folder
# that was there before the first install stays, empty or not.
set(folder_list "${home_dir}/install-folders.txt")
set(removed_folders 0)
if(EXISTS "${folder_list}")
  file(STRINGS "${folder_list}" folders ENCODING UTF-8)
  file(REMOVE "${folder_list}")
  list(SORT folders ORDER DESCENDING)
  foreach(folder IN LISTS folders)
    set(dir "${destdir}${folder}")
    if(NOT IS_DIRECTORY "${dir}" OR IS_SYMLINK "${dir}")
      continue()
    endif()
    file(GLOB left LIST_DIRECTORIES true "${dir}/*")
    if(NOT left)
      file(REMOVE_RECURSE "${dir}")
      math(EXPR removed_folders "${removed_folders} + 1")
    endif()
  endforeach()
else()
  # An install made before the installs listed their folders: the program's
  # own folders go when nothing else is left in them; shared folders (bin,
  # applications, icons, man) stay.
  foreach(dir "${home_dir}/shipped" "${home_dir}" "${destdir}${prefix}/share/doc/zettelkram")
    file(GLOB left LIST_DIRECTORIES true "${dir}/*")
    if(IS_DIRECTORY "${dir}" AND NOT left)
      file(REMOVE_RECURSE "${dir}")
      math(EXPR removed_folders "${removed_folders} + 1")
    endif()
  endforeach()
endif()
message(STATUS "Removed ${removed} files and ${removed_folders} folders of Zettelkram from ${destdir}${prefix}")
