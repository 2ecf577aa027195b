# cmake -DAUTHEN_SOURCE_DIR=... -DMAKE_CHECK_TABLES=... -DRELEASE_DIR=... -DNAMES_FILE=... -P this
# A release file that cannot be summed stops the table build with a message that names it, the
# tables of the build before are gone, and the next build fails too; once the file is whole again
# the build succeeds.
# Under /tmp, so that any user may run it over a build folder that is not its own.
string(RANDOM LENGTH 10 tag)
set(WORK_DIR "/tmp/authen-tables-build-${tag}")
set(release "${WORK_DIR}/release")
set(build "${WORK_DIR}/build")
set(tables "${build}/generated/tables.cpp")
set(sums "${build}/generated/tables.sum")
# The second support file, as the tables name it (NAMES_FILE, the build's list) and as the release
# stores it.
file(STRINGS "${NAMES_FILE}" names)
list(GET names 1 broken_name)
string(TOLOWER "${broken_name}" broken_lower)
file(GLOB entries RELATIVE "${RELEASE_DIR}" "${RELEASE_DIR}/*")
foreach(entry IN LISTS entries)
  string(TOLOWER "${entry}" entry_lower)
  if(entry_lower STREQUAL broken_lower)
    set(broken "${entry}")
  endif()
endforeach()
if(NOT broken)
  message(FATAL_ERROR "${RELEASE_DIR} holds no ${broken_name}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${RELEASE_DIR}/" DESTINATION "${release}")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${AUTHEN_SOURCE_DIR}/tests/tables_build" -B "${build}"
          "-DAUTHEN_SOURCE_DIR=${AUTHEN_SOURCE_DIR}" "-DMAKE_CHECK_TABLES=${MAKE_CHECK_TABLES}"
          "-DRELEASE_DIR=${release}"
  RESULT_VARIABLE configured OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${log}")
endif()

function(build_tables expect_success what)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}"
                  RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(expect_success AND NOT built EQUAL 0)
    message(FATAL_ERROR "${what}: the build failed:\n${log}")
  endif()
  if(NOT expect_success)
    if(built EQUAL 0)
      message(FATAL_ERROR "${what}: the build succeeded:\n${log}")
    endif()
    string(REPLACE "." "\\." broken_pattern "${broken_name}")
    if(NOT log MATCHES "make_check_tables: [^\n]*${broken_pattern}")
      message(FATAL_ERROR "${what}: no message names ${broken_name}:\n${log}")
    endif()
    if(EXISTS "${tables}" OR EXISTS "${sums}")
      message(FATAL_ERROR "${what}: the tables or sums of an earlier build are still there")
    endif()
  endif()
endfunction()

build_tables(TRUE "whole release")
if(NOT EXISTS "${sums}")
  message(FATAL_ERROR "the build wrote no sums file beside the tables")
endif()
file(RENAME "${release}/${broken}" "${WORK_DIR}/${broken}")
# A read of /proc/self/mem at offset 0 fails with EIO, for root too: the file opens and cannot be read.
foreach(kind unreadable folder)
  if(kind STREQUAL "unreadable")
    file(CREATE_LINK /proc/self/mem "${release}/${broken}" SYMBOLIC)
  else()
    file(MAKE_DIRECTORY "${release}/${broken}")
  endif()
  build_tables(FALSE "${kind} release file")
  build_tables(FALSE "${kind} release file, built again")
  file(REMOVE_RECURSE "${release}/${broken}")
endforeach()
file(RENAME "${WORK_DIR}/${broken}" "${release}/${broken}")
build_tables(TRUE "release made whole again")
file(REMOVE_RECURSE "${WORK_DIR}")
