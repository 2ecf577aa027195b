# cmake -DRELEASE=NAME -DSUMS=FILE -DOUT=FILE -P authen_sum_file.cmake
# Writes OUT, AUTHEN.SUM: the line "# AUTHEN release NAME" that names the release for a DOS user who
# types the file, then the sums lines of FILE, all with CR LF. wordsum -c passes over a line that
# starts with "#".
foreach(required RELEASE SUMS OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "authen_sum_file.cmake: -D${required}= is required")
  endif()
endforeach()
# file(READ) gives the lines without their CR: they get it back.
file(READ "${SUMS}" sums)
string(REPLACE "\r\n" "\n" sums "${sums}")
string(REPLACE "\n" "\r\n" sums "${sums}")
file(WRITE "${OUT}" "# AUTHEN release ${RELEASE}\r\n${sums}")
