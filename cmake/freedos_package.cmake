# AUTHEN.ZIP, the FreeDOS package, in the build folder: the target authen_freedos_package (not part
# of `all`; `make package` builds it, and so does a build of the tests that unpack it). It needs zip,
# groff (the DOS manuals made from the man pages) and the source's git repository, whose HEAD `git
# archive` gives as SOURCE/AUTHEN/SOURCES.ZIP; AUTHEN_FREEDOS_PACKAGE is the archive's path, or
# empty where it cannot be made (AUTHEN_FREEDOS_PACKAGE_MISSING_WHY says why). Its LSM names the
# release in its version (1.0.0+NAME, and +dirty where the tree differs from HEAD, which `make
# package` refuses) and AUTHEN_PACKAGE_SITE as its Primary-site.
include_guard(GLOBAL)

find_program(AUTHEN_ZIP zip)
find_program(AUTHEN_GIT git)
find_program(AUTHEN_GROFF groff)
set(AUTHEN_PACKAGE_SITE "" CACHE STRING "The FreeDOS package's Primary-site (a URL); empty: none")
set(AUTHEN_FREEDOS_PACKAGE "")
set(AUTHEN_FREEDOS_PACKAGE_MISSING_WHY "")
if(NOT AUTHEN_ZIP)
  set(AUTHEN_FREEDOS_PACKAGE_MISSING_WHY "zip not found (apt-get install zip)")
elseif(NOT AUTHEN_GROFF)
  set(AUTHEN_FREEDOS_PACKAGE_MISSING_WHY "groff not found (apt-get install groff-base)")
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

# An LSM field is one line: a site with a blank or a line end in it would start another.
set(AUTHEN_LSM_PRIMARY_SITE "")
if(NOT AUTHEN_PACKAGE_SITE STREQUAL "")
  if(NOT AUTHEN_PACKAGE_SITE MATCHES "^[a-z][a-z0-9+.-]*://[!-~]+$")
    message(FATAL_ERROR "AUTHEN_PACKAGE_SITE: \"${AUTHEN_PACKAGE_SITE}\" is not a URL (such as https://example.org/authen/)")
  endif()
  set(AUTHEN_LSM_PRIMARY_SITE "Primary-site:   ${AUTHEN_PACKAGE_SITE}\n")
endif()
set(AUTHEN_PACKAGE_VERSION "${PROJECT_VERSION}+${AUTHEN_RELEASE}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/freedos/AUTHEN.LSM.in" "${AUTHEN_PACKAGE_FILES_DIR}/AUTHEN.LSM" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/freedos/README.TXT.in" "${AUTHEN_PACKAGE_FILES_DIR}/README.TXT" @ONLY)

# The DOS manuals, made from the man pages.
set(dos_manuals "")
foreach(page authen wordsum verdict)
  string(TOUPPER "${page}" name)
  set(manual "${AUTHEN_PACKAGE_FILES_DIR}/${name}.TXT")
  add_custom_command(
    OUTPUT "${manual}"
    COMMAND "${CMAKE_COMMAND}" "-DGROFF=${AUTHEN_GROFF}" "-DPAGE=${PROJECT_SOURCE_DIR}/man/${page}.1" "-DOUT=${manual}"
            -P "${PROJECT_SOURCE_DIR}/cmake/make_dos_manual.cmake"
    DEPENDS "${PROJECT_SOURCE_DIR}/man/${page}.1" "${PROJECT_SOURCE_DIR}/cmake/make_dos_manual.cmake"
    COMMENT "Writing the DOS manual ${name}.TXT"
    VERBATIM)
  list(APPEND dos_manuals "${manual}")
endforeach()

# SOURCES.ZIP is the tree's HEAD: the archive is made again whenever a file that git tracks changes
# (the list is taken again when the index changes), so that +dirty and the programs always match it.
execute_process(COMMAND "${AUTHEN_GIT}" -C "${PROJECT_SOURCE_DIR}" ls-files
                OUTPUT_VARIABLE tracked ERROR_QUIET)
string(REPLACE "\n" ";" tracked "${tracked}")
set(tracked_files "")
foreach(file IN LISTS tracked)
  if(NOT file STREQUAL "" AND EXISTS "${PROJECT_SOURCE_DIR}/${file}" AND NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${file}")
    list(APPEND tracked_files "${PROJECT_SOURCE_DIR}/${file}")
  endif()
endforeach()
if(EXISTS "${git_dir}/index")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/index")
endif()
# Whether the tree is its commit, looked at by every build, as no file's time shows an untracked file
# that appears.
set(tree_state "${AUTHEN_PACKAGE_FILES_DIR}/tree-state.txt")
add_custom_target(authen_tree_state
  COMMAND "${CMAKE_COMMAND}" "-DGIT=${AUTHEN_GIT}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DBUILD_DIR=${CMAKE_BINARY_DIR}"
          "-DOUT=${tree_state}"
          -P "${PROJECT_SOURCE_DIR}/cmake/tree_state.cmake"
  BYPRODUCTS "${tree_state}"
  VERBATIM)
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
          "-DLSM=${AUTHEN_PACKAGE_FILES_DIR}/AUTHEN.LSM" "-DREADME=${AUTHEN_PACKAGE_FILES_DIR}/README.TXT"
          "-DMANUALS=${AUTHEN_PACKAGE_FILES_DIR}" "-DTREE_STATE=${tree_state}" "-DVERSION=${PROJECT_VERSION}"
          "-DEPOCH=${AUTHEN_SOURCE_DATE_EPOCH}" "-DZIP=${AUTHEN_ZIP}" "-DGIT=${AUTHEN_GIT}"
          -P "${PROJECT_SOURCE_DIR}/cmake/make_freedos_zip.cmake"
  DEPENDS authen_dos_checker authen_dos_wordsum authen_dos_verdict authen_dos_sums
          "${AUTHEN_DOS_PROGRAMS_DIR}/AUTHEN.EXE" "${AUTHEN_DOS_PROGRAMS_DIR}/WORDSUM.EXE"
          "${AUTHEN_DOS_PROGRAMS_DIR}/VERDICT.EXE" "${AUTHEN_DOS_PROGRAMS_DIR}/AUTHEN.SUM"
          "${AUTHEN_PACKAGE_FILES_DIR}/AUTHEN.LSM" "${AUTHEN_PACKAGE_FILES_DIR}/README.TXT" ${dos_manuals}
          authen_tree_state "${tree_state}" ${tracked_files} ${head_files}
  COMMENT "Writing AUTHEN.ZIP"
  VERBATIM)
add_custom_target(authen_freedos_package DEPENDS "${AUTHEN_FREEDOS_PACKAGE}")
