# authen_table_items(NAME RELEASE_DIR): a library NAME holding the item stream generated from the five
# support files in RELEASE_DIR, and the generated source's path in NAME_SOURCE (parent scope); beside
# it the same names and sums as wordsum's lines with CR LF, NAME.sum, at the path in NAME_SUMS.
function(authen_table_items name release_dir)
  set(out "${CMAKE_BINARY_DIR}/generated/${name}.cpp")
  set(sums "${CMAKE_BINARY_DIR}/generated/${name}.sum")
  file(GLOB release_files CONFIGURE_DEPENDS "${release_dir}/*")
  add_custom_command(
    OUTPUT "${out}" "${sums}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/generated"
    COMMAND make_check_tables "${release_dir}" "${out}" "${sums}"
    DEPENDS make_check_tables ${release_files} ${ARGN}
    COMMENT "Generating the check tables from ${release_dir}"
    VERBATIM)
  add_custom_target(${name}_source DEPENDS "${out}")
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
