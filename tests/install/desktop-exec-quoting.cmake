# The menu entry's Exec for program paths that need the Desktop Entry
# Specification's quoting: inside the quotes " ` $ \ take a backslash, the
# file's string escapes double every backslash, and % is written %%. Each
# written entry must also pass desktop-file-validate.
#   cmake -DWORK_DIR=DIR -DVALIDATE=desktop-file-validate -P desktop-exec-quoting.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/DesktopExec.cmake)

# Program path | the Exec line expected (both as CMake bracket strings).
set(cases
  [==[/home/learner/.local/bin/zettelkram]==]   [==[Exec="/home/learner/.local/bin/zettelkram" %f]==]
  [==[/home/a learner/bin/zettelkram]==]        [==[Exec="/home/a learner/bin/zettelkram" %f]==]
  [==[/opt/it's/bin/zettelkram]==]              [==[Exec="/opt/it's/bin/zettelkram" %f]==]
  [==[/opt/$HOME/bin/zettelkram]==]             [==[Exec="/opt/\\$HOME/bin/zettelkram" %f]==]
  [==[/opt/say "hi"/bin/zettelkram]==]          [==[Exec="/opt/say \\"hi\\"/bin/zettelkram" %f]==]
  [==[/opt/`x`/bin/zettelkram]==]               [==[Exec="/opt/\\`x\\`/bin/zettelkram" %f]==]
  [==[/opt/back\slash/bin/zettelkram]==]        [==[Exec="/opt/back\\\\slash/bin/zettelkram" %f]==]
  [==[/opt/100%/bin/zettelkram]==]              [==[Exec="/opt/100%%/bin/zettelkram" %f]==]
)

file(MAKE_DIRECTORY "${WORK_DIR}")
set(entry "${WORK_DIR}/io.github.zettelkram.Zettelkram.desktop")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} program)
  list(GET cases ${j} expected)
  file(WRITE "${entry}" "[Desktop Entry]\nType=Application\nName=Zettelkram\nExec=zettelkram %f\nTerminal=false\n")
  zk_write_desktop_exec("${entry}" "${program}")
  file(STRINGS "${entry}" exec_line REGEX "^Exec=")
  if(NOT exec_line STREQUAL expected)
    message(SEND_ERROR "for ${program}: ${exec_line}, expected ${expected}")
  endif()
  if(VALIDATE)
    execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
      message(SEND_ERROR "desktop-file-validate refuses ${exec_line}: ${out}")
    endif()
  endif()
endforeach()
