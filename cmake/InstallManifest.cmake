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
