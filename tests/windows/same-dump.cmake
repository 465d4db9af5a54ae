# The Windows zettelkram-check's dump of a grammar file is the Linux one's,
# byte for byte:
#   cmake -DHOST_TOOL=... -DEMULATOR=a|b -DTOOL=... -DGRAMMAR_FILE=... -DWORK_DIR=... -P same-dump.cmake
# HOST_TOOL is the Linux build's tool; without it the test is skipped.
# EMULATOR runs the Windows tool, its parts separated by "|".
if(NOT EXISTS "${HOST_TOOL}")
  message("skipped: no Linux build of zettelkram-check at ${HOST_TOOL}")
  return()
endif()
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(COMMAND "${HOST_TOOL}" --dump "${GRAMMAR_FILE}"
  OUTPUT_FILE "${WORK_DIR}/linux.dump" ERROR_VARIABLE linuxReport RESULT_VARIABLE linuxCode)
# The emulator's own clean-up of line ends would hide a "\r" the tool writes.
set(ENV{ZK_WINE_RAW_OUTPUT} 1)
execute_process(COMMAND ${EMULATOR} "${TOOL}" --dump "${GRAMMAR_FILE}"
  OUTPUT_FILE "${WORK_DIR}/windows.dump" ERROR_VARIABLE windowsReport RESULT_VARIABLE windowsCode)

file(SIZE "${WORK_DIR}/linux.dump" size)
if(NOT linuxCode MATCHES "^[01]$" OR size EQUAL 0)
  message(FATAL_ERROR "The Linux tool dumped nothing (exit status ${linuxCode}):\n${linuxReport}")
endif()
if(NOT windowsCode STREQUAL linuxCode)
  message(FATAL_ERROR "Exit status ${windowsCode} on Windows, ${linuxCode} on Linux:\n${windowsReport}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/linux.dump" "${WORK_DIR}/windows.dump"
  RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "The dumps differ: ${WORK_DIR}/linux.dump and ${WORK_DIR}/windows.dump")
endif()
message("${size} bytes alike")
