# The packages: the Debian package (debian_package.cmake) and AUTHEN.ZIP for FreeDOS
# (freedos_package.cmake). Both carry the DOS programs: without them neither is configured. Both take
# their date from NEWS.md's newest entry and their maintainer from AUTHEN_PACKAGE_MAINTAINER.
include_guard(GLOBAL)
include("${PROJECT_SOURCE_DIR}/cmake/news.cmake")

set(AUTHEN_PACKAGE_MAINTAINER "The AUTHEN developers <authen@example.org>" CACHE STRING
    "The packages' maintainer, as NAME <ADDRESS>")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/NEWS.md"
                                                               "${PROJECT_SOURCE_DIR}/LICENSE")
authen_news_entries("${PROJECT_SOURCE_DIR}/NEWS.md" AUTHEN_NEWS)
list(GET AUTHEN_NEWS_DATES 0 AUTHEN_NEWS_DATE)
authen_date_epoch("${AUTHEN_NEWS_DATE}" AUTHEN_SOURCE_DATE_EPOCH)

if(NOT AUTHEN_DOS_TOOLCHAIN)
  message(STATUS "Packages not configured: they carry the DOS programs (${AUTHEN_DOS_MISSING_WHY})")
  add_custom_target(authen_package_contents
    COMMAND "${CMAKE_COMMAND}" -E echo "No packages: they carry the DOS programs (${AUTHEN_DOS_MISSING_WHY})"
    COMMAND "${CMAKE_COMMAND}" -E false
    VERBATIM)
  return()
endif()
set(AUTHEN_PACKAGE_FILES_DIR "${CMAKE_BINARY_DIR}/package-files")
include("${PROJECT_SOURCE_DIR}/cmake/debian_package.cmake")
include("${PROJECT_SOURCE_DIR}/cmake/freedos_package.cmake")

# What the packages hold, which `make package` builds before cpack; cpack's own install builds nothing
# more (its preinstall step would otherwise build everything, the tests too).
add_custom_target(authen_package_contents)
add_dependencies(authen_package_contents authen wordsum authen_dos_checker authen_dos_wordsum authen_dos_verdict authen_dos_sums
                 authen_package_files)
if(TARGET authen_freedos_package)
  add_dependencies(authen_package_contents authen_freedos_package)
else()
  add_custom_target(authen_freedos_package_missing
    COMMAND "${CMAKE_COMMAND}" -E echo "No AUTHEN.ZIP: ${AUTHEN_FREEDOS_PACKAGE_MISSING_WHY}"
    COMMAND "${CMAKE_COMMAND}" -E false
    VERBATIM)
  add_dependencies(authen_package_contents authen_freedos_package_missing)
endif()
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
