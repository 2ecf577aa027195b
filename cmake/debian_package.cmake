# The Debian package, authen_VERSION+RELEASE-1_ARCH.deb (RELEASE the release's name, so that the
# packages of two releases never share a version or a file name), through CPack's DEB generator (`cpack` in the build
# folder after a build, or `make package`). Its files beyond a plain `cmake --install` (the manual
# pages gzipped, /usr/share/doc/authen, the lintian overrides) are the install component `debian`,
# which only the package installs; the plain install's manual pages are the component `manual`.
include_guard(GLOBAL)
# copyright in the machine-readable form, with LICENSE's holder and text.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" copyright_line REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" AUTHEN_COPYRIGHT_HOLDER "${copyright_line}")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
string(FIND "${licence}" "Permission is hereby granted" licence_start)
string(SUBSTRING "${licence}" ${licence_start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " AUTHEN_LICENSE_PARAGRAPHS " ${licence}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in" "${AUTHEN_PACKAGE_FILES_DIR}/copyright" @ONLY)

# gzip -9n: the best compression, and neither the name nor the time in the header, so that the bytes
# depend on the contents alone.
set(gzipped "")
function(_authen_gzipped source name)
  set(out "${AUTHEN_PACKAGE_FILES_DIR}/${name}.gz")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${AUTHEN_PACKAGE_FILES_DIR}/${name}"
    COMMAND gzip -9nf "${AUTHEN_PACKAGE_FILES_DIR}/${name}"
    DEPENDS "${source}"
    VERBATIM)
  set(gzipped ${gzipped} "${out}" PARENT_SCOPE)
endfunction()
_authen_gzipped("${PROJECT_SOURCE_DIR}/man/authen.1" authen.1)
_authen_gzipped("${PROJECT_SOURCE_DIR}/man/wordsum.1" wordsum.1)
_authen_gzipped("${PROJECT_SOURCE_DIR}/NEWS.md" changelog)
set(debian_changelog "${AUTHEN_PACKAGE_FILES_DIR}/changelog.Debian")
_authen_gzipped("${debian_changelog}" changelog.Debian)
add_custom_command(
  OUTPUT "${debian_changelog}"
  COMMAND "${CMAKE_COMMAND}" "-DNEWS=${PROJECT_SOURCE_DIR}/NEWS.md" "-DOUT=${debian_changelog}" -DPACKAGE=authen
          "-DMAINTAINER=${AUTHEN_PACKAGE_MAINTAINER}" "-DRELEASE=${AUTHEN_RELEASE}" -P "${PROJECT_SOURCE_DIR}/cmake/news.cmake"
  DEPENDS "${PROJECT_SOURCE_DIR}/NEWS.md" "${PROJECT_SOURCE_DIR}/cmake/news.cmake"
  VERBATIM)
add_custom_target(authen_package_files ALL DEPENDS ${gzipped})

install(FILES "${AUTHEN_PACKAGE_FILES_DIR}/authen.1.gz" "${AUTHEN_PACKAGE_FILES_DIR}/wordsum.1.gz"
        DESTINATION share/man/man1 COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES "${AUTHEN_PACKAGE_FILES_DIR}/copyright" "${AUTHEN_PACKAGE_FILES_DIR}/changelog.gz"
              "${AUTHEN_PACKAGE_FILES_DIR}/changelog.Debian.gz"
        DESTINATION share/doc/authen COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES README.md DESTINATION share/doc/authen RENAME README COMPONENT debian EXCLUDE_FROM_ALL)
# The decisions ledger.
install(FILES doc/decisions.md DESTINATION share/doc/authen COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES packaging/debian/lintian-overrides DESTINATION share/lintian/overrides RENAME authen
        COMPONENT debian EXCLUDE_FROM_ALL)

# Which release's sums the package carries, by its name: the build machine's folders stay out.
if(AUTHEN_RELEASE STREQUAL "demo")
  set(release_text "the demo release (demo) that comes with AUTHEN's source: five support files of AUTHEN's own, not a release of Tavrel. A package for a real release is built with -DAUTHEN_RELEASE_DIR and -DAUTHEN_RELEASE_NAME.")
else()
  set(release_text "the release ${AUTHEN_RELEASE} of Tavrel.")
endif()
authen_wrap_words("The built-in sums are those of ${release_text} Packages of other releases are the package authen too: installing one replaces the other. authen --version names the release and its sums." 72 "" "" release_paragraph)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME authen)
set(CPACK_PACKAGE_VENDOR "The AUTHEN developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${AUTHEN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${AUTHEN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}+${AUTHEN_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "verifier of the support files of Tavrel, for Linux and DOS")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "AUTHEN checks the five support files of Tavrel (PELLIX.EXE, STOCK.pal,
CORE.pal, TOUR1.BAS, TOUR2.BAS) before the product starts: it word-sums each
one, compares the sum with the value built into it and leaves its verdict in
the result file 314.159 in the current directory.

This package holds authen, the checker for Linux, and wordsum, the tool that
prints and checks word sums as a check run takes them, with their manual
pages, and under /usr/share/authen/dos/ the DOS programs AUTHEN.EXE,
WORDSUM.EXE and VERDICT.EXE (the verdict as an errorlevel for batch files)
with AUTHEN.SUM, the release's name and the sums AUTHEN.EXE carries.

${release_paragraph}")
set(CPACK_STRIP_FILES ON)
# The programs and the DOS files as a plain install has them, then the package's own forms.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};AUTHEN;Unspecified;/;${CMAKE_BINARY_DIR};AUTHEN;debian;/")
set(CPACK_SOURCE_GENERATOR "")
# At cpack time: the build date is NEWS.md's newest date unless the environment names one.
set(CPACK_PROJECT_CONFIG_FILE "${AUTHEN_PACKAGE_FILES_DIR}/cpack_project.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}"
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${AUTHEN_SOURCE_DATE_EPOCH})\nendif()\n")
include(CPack)
