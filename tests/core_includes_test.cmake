# cmake -DAUTHEN_SOURCE_DIR=... -P this
# check/ and dosfile/ compile unchanged for both targets because they see nothing of the system but
# each other and the platform's interfaces: every quoted include of theirs names check/, dosfile/ or
# a header at platform/'s root, never a port or platform/shared/.
file(GLOB core_files "${AUTHEN_SOURCE_DIR}/check/*" "${AUTHEN_SOURCE_DIR}/dosfile/*")
set(strays)
foreach(path IN LISTS core_files)
  file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(NOT header MATCHES "^(check|dosfile)/[^/]+$" AND NOT header MATCHES "^platform/[^/]+\\.h$")
      file(RELATIVE_PATH name "${AUTHEN_SOURCE_DIR}" "${path}")
      list(APPEND strays "${name}: ${header}")
    endif()
  endforeach()
endforeach()
if(strays)
  list(JOIN strays "\n  " listed)
  message(FATAL_ERROR "check/ and dosfile/ include beyond themselves and platform/*.h:\n  ${listed}")
endif()
list(LENGTH core_files count)
message(STATUS "${count} files of check/ and dosfile/ include only each other and platform/*.h")
