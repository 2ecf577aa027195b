# AUTHEN.ZIP, the FreeDOS package, in the build folder: the target authen_freedos_package (not part
# of `all`; `make package` builds it, and so does a build of the tests that unpack it). It needs zip and the source's git repository, whose HEAD
# `git archive` gives as SOURCE/AUTHEN/SOURCES.ZIP; AUTHEN_FREEDOS_PACKAGE is the archive's path, or
# empty where it cannot be made (AUTHEN_FREEDOS_PACKAGE_MISSING_WHY says why).
include_guard(GLOBAL)

find_program(AUTHEN_ZIP zip)
find_program(AUTHEN_GIT git)
set(AUTHEN_FREEDOS_PACKAGE "")
set(AUTHEN_FREEDOS_PACKAGE_MISSING_WHY "")
if(NOT AUTHEN_ZIP)
  set(AUTHEN_FREEDOS_PACKAGE_MISSING_WHY "zip not found (apt-get install zip)")
elseif(NOT AUTHEN_GIT)
  set(AUTHEN_FREEDOS_PACKAGE_MISSING_WHY "git not found (apt-get install git)")
else()
  execute_process(COMMAND "${AUTHEN_GIT}" -C "${PROJECT_SOURCE_DIR}" rev-parse --verify -q HEAD
                  RESULT_VARIABLE no_head OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND "${AUTHEN_GIT}" -C "${PROJECT_SOURCE_DIR}" rev-parse --absolute-git-dir
                  OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(no_head)
    set(AUTHEN_FREEDOS_PACKAGE_MISSING_WHY "the source is not a git repository with a commit, which SOURCES.ZIP is made of")
  endif()
endif()
if(AUTHEN_FREEDOS_PACKAGE_MISSING_WHY)
  message(STATUS "AUTHEN.ZIP not configured: ${AUTHEN_FREEDOS_PACKAGE_MISSING_WHY}")
  return()
endif()

configure_file("${PROJECT_SOURCE_DIR}/packaging/freedos/AUTHEN.LSM.in" "${AUTHEN_PACKAGE_FILES_DIR}/AUTHEN.LSM" @ONLY)
set(AUTHEN_FREEDOS_PACKAGE "${CMAKE_BINARY_DIR}/AUTHEN.ZIP")
# HEAD, which SOURCES.ZIP holds, moves with every commit and checkout, and each move is written to
# HEAD's log.
set(head_files "${git_dir}/HEAD")
if(EXISTS "${git_dir}/logs/HEAD")
  list(APPEND head_files "${git_dir}/logs/HEAD")
endif()
add_custom_command(
  OUTPUT "${AUTHEN_FREEDOS_PACKAGE}"
  COMMAND "${CMAKE_COMMAND}" "-DSTAGE=${CMAKE_BINARY_DIR}/freedos-package" "-DOUT=${AUTHEN_FREEDOS_PACKAGE}"
          "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DDOS_DIR=${AUTHEN_DOS_PROGRAMS_DIR}"
          "-DLSM=${AUTHEN_PACKAGE_FILES_DIR}/AUTHEN.LSM" "-DVERSION=${PROJECT_VERSION}"
          "-DEPOCH=${AUTHEN_SOURCE_DATE_EPOCH}" "-DZIP=${AUTHEN_ZIP}" "-DGIT=${AUTHEN_GIT}"
          -P "${PROJECT_SOURCE_DIR}/cmake/make_freedos_zip.cmake"
  DEPENDS authen_dos_checker authen_dos_wordsum authen_dos_sums "${AUTHEN_DOS_PROGRAMS_DIR}/AUTHEN.EXE"
          "${AUTHEN_DOS_PROGRAMS_DIR}/WORDSUM.EXE" "${AUTHEN_DOS_PROGRAMS_DIR}/AUTHEN.SUM"
          "${AUTHEN_PACKAGE_FILES_DIR}/AUTHEN.LSM" "${PROJECT_SOURCE_DIR}/LICENSE"
          "${PROJECT_SOURCE_DIR}/packaging/freedos/README.TXT" "${PROJECT_SOURCE_DIR}/cmake/make_freedos_zip.cmake"
          "${PROJECT_SOURCE_DIR}/doc/decisions.md"
          ${head_files}
  COMMENT "Writing AUTHEN.ZIP"
  VERBATIM)
add_custom_target(authen_freedos_package DEPENDS "${AUTHEN_FREEDOS_PACKAGE}")
