# cmake -DAUTHEN_SOURCE_DIR=... -DCXX_COMPILER=... -DGENERATOR=... -DBUILD_DOS=ON|OFF -DEXPECT_DOS=ON|OFF -P this
# Two copies of the source tree, at two paths of different lengths, each built into a folder of its
# own from its own copy of the release folder: the shipped programs come out byte for byte the same,
# and where the DOS programs are built, so do the Debian package and AUTHEN.ZIP.
# Under /tmp, so that any user may run it over a build folder that is not its own.
string(RANDOM LENGTH 10 tag)
set(WORK_DIR "/tmp/authen-reproducible-${tag}")
set(sources "${WORK_DIR}/one/src" "${WORK_DIR}/a-longer-folder/nested/source-copy")
set(builds "${WORK_DIR}/one/build" "${WORK_DIR}/b/out")
file(REMOVE_RECURSE "${WORK_DIR}")

# The tree as a clean clone holds it: no build folders. The repository comes along, as AUTHEN.ZIP
# carries its HEAD; the builds only read it.
file(GLOB entries LIST_DIRECTORIES true "${AUTHEN_SOURCE_DIR}/*" "${AUTHEN_SOURCE_DIR}/.*")
set(tree_entries "")
foreach(entry IN LISTS entries)
  if(EXISTS "${entry}/CMakeCache.txt")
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
  if(EXPECT_DOS)
    execute_process(COMMAND cpack --config "${build}/CPackConfig.cmake" -B "${build}/packages"
                    RESULT_VARIABLE packed OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT packed EQUAL 0)
      message(FATAL_ERROR "cpack in ${build} failed:\n${log}")
    endif()
    file(GLOB debs RELATIVE "${build}" "${build}/packages/*.deb")
    if(NOT debs)
      message(FATAL_ERROR "cpack in ${build} made no .deb:\n${log}")
    endif()
    list(APPEND programs ${debs})
    if(EXISTS "${AUTHEN_SOURCE_DIR}/.git")
      execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --target authen_freedos_package
                      RESULT_VARIABLE zipped OUTPUT_VARIABLE log ERROR_VARIABLE log)
      if(NOT zipped EQUAL 0)
        message(FATAL_ERROR "AUTHEN.ZIP of ${source} failed:\n${log}")
      endif()
      list(APPEND programs AUTHEN.ZIP)
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES programs)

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
