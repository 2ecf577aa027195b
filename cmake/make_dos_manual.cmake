# cmake -DGROFF=groff -DPAGE=FILE.1 -DOUT=FILE.TXT -P make_dos_manual.cmake
# Writes OUT, a manual page as a DOS user reads it with TYPE or an editor: plain ASCII without
# overstrike, bold or underline, one page without page breaks or hyphenated words, lines of at most
# 79 columns (an 80-column line and its CR LF would take two rows of a DOS console), ended by CR LF.
# A line the page would render wider, or a character outside ASCII, stops the build naming it.
foreach(required GROFF PAGE OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "make_dos_manual.cmake: -D${required}= is required")
  endif()
endforeach()
set(width 79)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${GROFF}" -t -man -Tascii -rLL=${width}n -rcR=1 -rHY=0 -P-cbou "${PAGE}"
  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE rendered)
if(NOT rendered EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE}:\n${warnings}")
endif()
if(text MATCHES "[^\n -~]")
  message(FATAL_ERROR "${PAGE} renders characters outside printable ASCII")
endif()
string(REGEX REPLACE " +\n" "\n" text "${text}")
math(EXPR too_wide "${width} + 1")
string(REPEAT "[^\n]" ${too_wide} wide_line)
string(REGEX MATCH "[^\n]*${wide_line}[^\n]*" line "${text}")
if(line)
  string(LENGTH "${line}" length)
  message(FATAL_ERROR "${PAGE} renders a line ${length} columns wide, more than ${width}:\n${line}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
