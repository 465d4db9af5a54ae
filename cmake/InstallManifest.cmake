# The install manifest that make uninstall reads: one line per installed
# file, its SHA-256 as installed, two spaces, and its path without DESTDIR
# (the form sha256sum prints). The checksum lets the uninstall keep a file
# that was changed after the install, such as a learner's grammar file where
# the learner's folder is the data folder (an install into ~/.local).

# Install scripts run under old policies; these functions want today's.
cmake_policy(VERSION 3.25)

# zk_read_install_manifest(MANIFEST PATHS_VAR HASHES_VAR): the manifest's
# paths and their checksums, in two lists of the same order.
function(zk_read_install_manifest manifest paths_var hashes_var)
  set(paths)
  set(hashes)
  if(EXISTS "${manifest}")
    file(STRINGS "${manifest}" lines ENCODING UTF-8)
    foreach(line IN LISTS lines)
      if(line MATCHES "^([0-9a-f]+)  (/.*)$")
        list(APPEND hashes "${CMAKE_MATCH_1}")
        list(APPEND paths "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()
  set(${paths_var} "${paths}" PARENT_SCOPE)
  set(${hashes_var} "${hashes}" PARENT_SCOPE)
endfunction()

# zk_merge_install_manifest(MANIFEST FILES): adds the files this install put
# in place to MANIFEST (a path without DESTDIR), keeping the files earlier
# installs to the same prefix listed. Run last at install time.
function(zk_merge_install_manifest manifest files)
  set(destdir "$ENV{DESTDIR}")
  list(REMOVE_DUPLICATES files)
  zk_read_install_manifest("${destdir}${manifest}" old_paths old_hashes)
  set(text "")
  foreach(path hash IN ZIP_LISTS old_paths old_hashes)
    if(NOT path IN_LIST files)
      string(APPEND text "${hash}  ${path}\n")
    endif()
  endforeach()
  foreach(path IN LISTS files)
    if(NOT path STREQUAL manifest AND EXISTS "${destdir}${path}")
      file(SHA256 "${destdir}${path}" hash)
      string(APPEND text "${hash}  ${path}\n")
    endif()
  endforeach()
  file(WRITE "${destdir}${manifest}" "${text}")
  message(STATUS "Install manifest for make uninstall: ${destdir}${manifest}")
endfunction()

# zk_missing_install_folders(VAR PREFIX FOLDERS): of the FOLDERS (relative to
# PREFIX) and their parents up to the root, those not there yet, as paths
# without DESTDIR. Run first at install time.
function(zk_missing_install_folders var prefix folders)
  set(destdir "$ENV{DESTDIR}")
  set(missing)
  foreach(folder IN LISTS folders)
    cmake_path(APPEND prefix "${folder}" OUTPUT_VARIABLE dir)
    cmake_path(NORMAL_PATH dir)
    string(REGEX REPLACE "(.)/+$" "\\1" dir "${dir}")
    while(NOT dir STREQUAL "/" AND NOT dir STREQUAL "" AND NOT IS_DIRECTORY "${destdir}${dir}")
      list(APPEND missing "${dir}")
      cmake_path(GET dir PARENT_PATH dir)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES missing)
  set(${var} "${missing}" PARENT_SCOPE)
endfunction()

# zk_merge_install_folders(LIST MISSING): adds to LIST (a path without
# DESTDIR), one folder a line, those of the MISSING folders that the install
# made, keeping the folders earlier installs made. Run last at install time.
function(zk_merge_install_folders list missing)
  set(destdir "$ENV{DESTDIR}")
  set(folders)
  if(EXISTS "${destdir}${list}")
    file(STRINGS "${destdir}${list}" folders ENCODING UTF-8)
  endif()
  foreach(dir IN LISTS missing)
    if(IS_DIRECTORY "${destdir}${dir}")
      list(APPEND folders "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  list(JOIN folders "\n" text)
  if(folders)
    string(APPEND text "\n")
  endif()
  file(WRITE "${destdir}${list}" "${text}")
endfunction()
