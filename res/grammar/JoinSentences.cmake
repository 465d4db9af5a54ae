# Writes OUTPUT: the example-sentence sources SOURCES one after the other,
# each ending in a line end, under a header of its own (the sources' own
# headers stay as comments). No source makes a file of the header alone.
set(text "# Example sentences beside each grammar file's own, made from res/grammar/sentences*.tsv.\n")
string(APPEND text "# <grammar word><TAB><sentence><TAB><translation><TAB><readings of hard words>\n")
foreach(source IN LISTS SOURCES)
  file(READ ${source} part)
  if(NOT part MATCHES "\n$")
    string(APPEND part "\n")
  endif()
  string(APPEND text "${part}")
endforeach()
file(WRITE ${OUTPUT}.new "${text}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
