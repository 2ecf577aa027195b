# authen_check_release_dir(RELEASE_DIR): stops the configure with one error naming what is missing
# when RELEASE_DIR is not a folder or lacks one of the five support files (found as the checker finds
# them, whatever their case), so that no build starts that could only fail.
#
# authen_table_items(NAME RELEASE_DIR [MADE_BY STAMP]): a library NAME holding the item stream
# generated from the five support files in RELEASE_DIR, and the generated source's path in
# NAME_SOURCE (parent scope); beside it the same names and sums as wordsum's lines with CR LF,
# NAME.sum, at the path in NAME_SUMS (parent scope). A program built over the stream in another
# folder depends on NAME, the one target that makes it, so the stream is made once per build. MADE_BY: the folder is made by
# the build itself, and its files change only with STAMP; otherwise they are found at configure and
# a change among them configures again.
set(AUTHEN_CHECKED_FILES PELLIX.EXE STOCK.pal CORE.pal TOUR1.BAS TOUR2.BAS)

function(authen_check_release_dir release_dir)
  if(NOT IS_DIRECTORY "${release_dir}")
    message(FATAL_ERROR "AUTHEN_RELEASE_DIR: ${release_dir} is not a folder")
  endif()
  file(GLOB entries RELATIVE "${release_dir}" "${release_dir}/*")
  set(entries_lower ${entries})
  list(TRANSFORM entries_lower TOLOWER)
  foreach(name IN LISTS AUTHEN_CHECKED_FILES)
    string(TOLOWER "${name}" name_lower)
    list(FIND entries_lower "${name_lower}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "AUTHEN_RELEASE_DIR: ${release_dir} holds no ${name}")
    endif()
    list(GET entries ${at} entry)
    if(IS_DIRECTORY "${release_dir}/${entry}")
      message(FATAL_ERROR "AUTHEN_RELEASE_DIR: ${release_dir}/${entry} is a folder, not the file ${name}")
    endif()
  endforeach()
endfunction()

function(authen_table_items name release_dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "MADE_BY" "")
  set(out "${CMAKE_BINARY_DIR}/generated/${name}.cpp")
  set(sums "${CMAKE_BINARY_DIR}/generated/${name}.sum")
  if(arg_MADE_BY)
    set(release_files "${arg_MADE_BY}")
  else()
    file(GLOB release_files CONFIGURE_DEPENDS "${release_dir}/*")
  endif()
  add_custom_command(
    OUTPUT "${out}" "${sums}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/generated"
    COMMAND make_check_tables "${release_dir}" "${out}" "${sums}"
    DEPENDS make_check_tables ${release_files}
    COMMENT "Generating the check tables from ${release_dir}"
    VERBATIM)
  add_library(${name} STATIC "${out}")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  set(${name}_SOURCE "${out}" PARENT_SCOPE)
  set(${name}_SUMS "${sums}" PARENT_SCOPE)
endfunction()

# authen_checker(TARGET TABLES): the host checker linked with the tables library TABLES.
function(authen_checker target tables)
  add_executable(${target} "${PROJECT_SOURCE_DIR}/platform/host/main.cpp")
  target_compile_options(${target} PRIVATE ${AUTHEN_WARNINGS})
  target_link_libraries(${target} PRIVATE authen_core ${tables})
endfunction()
