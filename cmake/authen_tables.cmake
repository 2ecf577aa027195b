# authen_check_release_dir(RELEASE_DIR): stops the configure with one error naming what is missing
# when RELEASE_DIR is not a folder or lacks one of the five support files (found as the checker finds
# them, whatever their case), so that no build starts that could only fail.
#
# authen_release_name(RELEASE_DIR GIVEN OUT_VAR): the release's name, GIVEN when it is not empty,
# else `demo` for the demo release of the source tree and the folder's last component for any other;
# a name dpkg and CPack cannot take in a version stops the configure, asking for
# -DAUTHEN_RELEASE_NAME.
#
# authen_table_items(NAME RELEASE_DIR [MADE_BY STAMP] [RELEASE_NAME RELEASE]): a library NAME holding
# the item stream generated from the five support files in RELEASE_DIR and the release's name
# (kReleaseName, RELEASE or `unnamed`), and the generated source's path in
# NAME_SOURCE (parent scope); beside it the same names and sums as wordsum's lines with CR LF,
# NAME.sum, at the path in NAME_SUMS (parent scope). A program built over the stream in another
# folder depends on NAME, the one target that makes it, so the stream is made once per build. MADE_BY: the folder is made by
# the build itself, and its files change only with STAMP; otherwise they are found at configure and
# a change among them configures again.
#
# The five names come from tools/checked_file_names.h, their one source; configure writes them, one a
# line in run order, to checked_file_names.txt at the top of the build for the scripts.
# (Relative to this file: tests/tables_build includes it from a project of its own.)
get_filename_component(names_source "${CMAKE_CURRENT_LIST_DIR}/../tools/checked_file_names.h" ABSOLUTE)
file(READ "${names_source}" names_header)
string(REGEX MATCH "kCheckedFileNames\\[[^]]*\\] = {([^}]*)}" names_initializer "${names_header}")
string(REGEX MATCHALL "\"[^\"]+\"" AUTHEN_CHECKED_FILES "${CMAKE_MATCH_1}")
list(TRANSFORM AUTHEN_CHECKED_FILES REPLACE "\"" "")
list(LENGTH AUTHEN_CHECKED_FILES names_found)
if(NOT names_found EQUAL 5)
  message(FATAL_ERROR "tools/checked_file_names.h: expected five names in kCheckedFileNames, found ${names_found}")
endif()
list(JOIN AUTHEN_CHECKED_FILES "\n" names_lines)
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/checked_file_names.txt" CONTENT "${names_lines}\n" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${names_source}")

# The five support files of `release_dir` as the checker finds them, whatever their case, into
# `out_var`. CHECK: stops the configure naming the first one missing or a folder; otherwise one that
# is missing is left out and a folder kept, for the table build to name. The one listing of the folder
# is what a search by name without regard to case needs.
function(_authen_release_files release_dir out_var)
  cmake_parse_arguments(PARSE_ARGV 2 arg "CHECK" "" "")
  if(NOT IS_DIRECTORY "${release_dir}")
    message(FATAL_ERROR "AUTHEN_RELEASE_DIR: ${release_dir} is not a folder")
  endif()
  file(GLOB entries RELATIVE "${release_dir}" "${release_dir}/*")
  set(entries_lower ${entries})
  list(TRANSFORM entries_lower TOLOWER)
  set(found)
  foreach(name IN LISTS AUTHEN_CHECKED_FILES)
    string(TOLOWER "${name}" name_lower)
    list(FIND entries_lower "${name_lower}" at)
    if(at EQUAL -1)
      if(arg_CHECK)
        message(FATAL_ERROR "AUTHEN_RELEASE_DIR: ${release_dir} holds no ${name}")
      endif()
      continue()
    endif()
    list(GET entries ${at} entry)
    if(arg_CHECK AND IS_DIRECTORY "${release_dir}/${entry}")
      message(FATAL_ERROR "AUTHEN_RELEASE_DIR: ${release_dir}/${entry} is a folder, not the file ${name}")
    endif()
    list(APPEND found "${release_dir}/${entry}")
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

function(authen_check_release_dir release_dir)
  _authen_release_files("${release_dir}" unused CHECK)
endfunction()

function(authen_release_name release_dir given out_var)
  if(NOT given STREQUAL "")
    set(name "${given}")
    set(from "-DAUTHEN_RELEASE_NAME")
  else()
    get_filename_component(real "${release_dir}" REALPATH)
    get_filename_component(demo "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../release" REALPATH)
    if(real STREQUAL demo)
      set(name demo)
    else()
      get_filename_component(name "${real}" NAME)
    endif()
    set(from "the name of the release folder ${release_dir}")
  endif()
  # What a Debian version's upstream part and CPack take after "1.0.0+", in at most 16 characters.
  if(NOT name MATCHES "^[A-Za-z0-9][A-Za-z0-9.+~-]*$" OR name MATCHES "^.................")
    message(FATAL_ERROR "AUTHEN_RELEASE_NAME: \"${name}\" (${from}) cannot name a release: a name is 1 to 16 "
                        "letters, digits and . + ~ -, starting with a letter or digit. Give one with "
                        "-DAUTHEN_RELEASE_NAME=NAME")
  endif()
  set(${out_var} "${name}" PARENT_SCOPE)
endfunction()

function(authen_table_items name release_dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "MADE_BY;RELEASE_NAME" "")
  if(NOT arg_RELEASE_NAME)
    set(arg_RELEASE_NAME unnamed)
  endif()
  set(out "${CMAKE_BINARY_DIR}/generated/${name}.cpp")
  set(sums "${CMAKE_BINARY_DIR}/generated/${name}.sum")
  if(arg_MADE_BY)
    set(release_files "${arg_MADE_BY}")
  else()
    _authen_release_files("${release_dir}" release_files)
    # A support file renamed or added in another case is found again at the next configure.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${release_dir}")
  endif()
  add_custom_command(
    OUTPUT "${out}" "${sums}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/generated"
    COMMAND make_check_tables "${release_dir}" "${out}" "${sums}"
    DEPENDS make_check_tables ${release_files}
    COMMENT "Generating the check tables from ${release_dir}"
    VERBATIM)
  # The name lies beside the stream, in the host checker alone: AUTHEN.EXE is built over the stream's
  # source only and stays as it is.
  set(release_source "${CMAKE_BINARY_DIR}/generated/${name}_release.cpp")
  file(CONFIGURE OUTPUT "${release_source}"
       CONTENT "// The release whose sums the tables hold, as the build was told.\nextern const char kReleaseName[];\nconst char kReleaseName[] = \"${arg_RELEASE_NAME}\";\n")
  add_library(${name} STATIC "${out}" "${release_source}")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  set(${name}_SOURCE "${out}" PARENT_SCOPE)
  set(${name}_SUMS "${sums}" PARENT_SCOPE)
endfunction()

# authen_checker(TARGET TABLES): the host checker linked with the tables library TABLES.
function(authen_checker target tables)
  add_executable(${target} "${PROJECT_SOURCE_DIR}/platform/host/main.cpp")
  target_compile_options(${target} PRIVATE ${AUTHEN_WARNINGS})
  target_link_libraries(${target} PRIVATE authen_core ${tables})
  authen_lto_program(${target})
endfunction()
