# zk_write_desktop_exec(ENTRY PROGRAM): the installed desktop entry ENTRY
# starts PROGRAM by its full path, quoted as the Desktop Entry Specification
# asks, with the arguments the entry had (its %f). Run at install time.

# Install scripts run under old policies; these functions want today's.
cmake_policy(VERSION 3.25)

function(zk_write_desktop_exec entry program)
  if(program MATCHES "[\n\r\t]")
    message(FATAL_ERROR "The menu entry cannot name a program whose path holds a line break or a tab: ${program}")
  endif()
  # Inside the quotes, ", `, $ and \ take a backslash; the file's own string
  # escapes then double every backslash; a literal % is written %%.
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")

  file(READ "${entry}" text)
  string(REGEX MATCH "\nExec=zettelkram( [^\n]*)?\n" exec_line "${text}")
  if(NOT exec_line)
    message(FATAL_ERROR "${entry} has no line Exec=zettelkram")
  endif()
  string(REPLACE "${exec_line}" "\nExec=\"${quoted}\"${CMAKE_MATCH_1}\n" text "${text}")
  file(WRITE "${entry}" "${text}")
  message(STATUS "Menu entry starts: ${program}")
endfunction()
