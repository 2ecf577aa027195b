# cmake -DAUTHEN_SOURCE_DIR=... -DCXX_COMPILER=... -DGENERATOR=... -DBUILD_DOS=ON|OFF -DEXPECT_DOS=ON|OFF -P this
# Two copies of the source tree, at two paths of different lengths, each built into a folder of its
# own from its own copy of the release folder: the shipped programs come out byte for byte the same.
# Under /tmp, so that any user may run it over a build folder that is not its own.
string(RANDOM LENGTH 10 tag)
set(WORK_DIR "/tmp/authen-reproducible-${tag}")
set(sources "${WORK_DIR}/one/src" "${WORK_DIR}/a-longer-folder/nested/source-copy")
set(builds "${WORK_DIR}/one/build" "${WORK_DIR}/b/out")
file(REMOVE_RECURSE "${WORK_DIR}")

# The tree as a clean clone holds it: no repository, no build folders.
file(GLOB entries LIST_DIRECTORIES true "${AUTHEN_SOURCE_DIR}/*" "${AUTHEN_SOURCE_DIR}/.*")
set(tree_entries "")
foreach(entry IN LISTS entries)
  get_filename_component(name "${entry}" NAME)
  if(name STREQUAL ".git" OR EXISTS "${entry}/CMakeCache.txt")
    continue()
  endif()
  list(APPEND tree_entries "${entry}")
endforeach()

set(programs authen wordsum)
if(EXPECT_DOS)
  list(APPEND programs dos/AUTHEN.EXE dos/WORDSUM.EXE dos/AUTHEN.SUM)
endif()

foreach(source build IN ZIP_LISTS sources builds)
  file(MAKE_DIRECTORY "${source}")
  file(COPY ${tree_entries} DESTINATION "${source}" PATTERN node_modules EXCLUDE)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${GENERATOR}"
            "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DCMAKE_BUILD_TYPE=Release -DAUTHEN_BUILD_TESTS=OFF
            "-DAUTHEN_BUILD_DOS=${BUILD_DOS}"
    RESULT_VARIABLE configured OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configure of ${source} failed:\n${log}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --parallel 4
                  RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "build of ${source} failed:\n${log}")
  endif()
endforeach()

list(GET builds 0 first)
list(GET builds 1 second)
foreach(program IN LISTS programs)
  if(NOT EXISTS "${first}/${program}")
    message(FATAL_ERROR "the build made no ${program}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${first}/${program}" "${second}/${program}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${program} differs between the builds in ${first} and ${second}")
  endif()
  message(STATUS "${program}: the same from both trees")
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
