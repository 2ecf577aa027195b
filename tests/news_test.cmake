# cmake -DAUTHEN_SOURCE_DIR=... -DVERSION=X.Y.Z -P this
# NEWS.md's newest entry names the project's version, and its history becomes a Debian changelog:
# every entry, newest first, its items wrapped, its date as the changelog's trailer gives it; a
# heading of another form stops the build with the line that holds it.
include("${AUTHEN_SOURCE_DIR}/cmake/news.cmake")

authen_news_entries("${AUTHEN_SOURCE_DIR}/NEWS.md" news)
list(GET news_VERSIONS 0 newest)
if(NOT newest STREQUAL VERSION)
  message(FATAL_ERROR "NEWS.md's newest entry is ${newest}, the project's version (project()) is ${VERSION}")
endif()
message(STATUS "NEWS.md's newest entry: ${newest}, as project() has it")

string(RANDOM LENGTH 10 tag)
set(WORK_DIR "/tmp/authen-news-${tag}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# Two entries across a leap day and a year's end; an item that wraps, one with a semicolon, square
# brackets and code marks, which the changelog drops.
file(WRITE "${WORK_DIR}/NEWS.md" "# News

Intro text, not an entry.

## 1.1.0 (2028-02-29)

- A long item whose words go on past the changelog's width of seventy-nine
  characters, so that it wraps; it keeps its words in order.
- Options [-x] and `--tables`.

## 1.0.0 (2026-12-31)

- First release.
")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DNEWS=${WORK_DIR}/NEWS.md" "-DOUT=${WORK_DIR}/changelog" -DPACKAGE=pkg
          "-DMAINTAINER=A B <a@example.org>" -P "${AUTHEN_SOURCE_DIR}/cmake/news.cmake"
  RESULT_VARIABLE written ERROR_VARIABLE log)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the changelog of a good NEWS.md was not written:\n${log}")
endif()
file(READ "${WORK_DIR}/changelog" changelog)
set(expected "pkg (1.1.0-1) unstable; urgency=medium

  * A long item whose words go on past the changelog's width of seventy-nine
    characters, so that it wraps; it keeps its words in order.
  * Options [-x] and --tables.

 -- A B <a@example.org>  Tue, 29 Feb 2028 00:00:00 +0000

pkg (1.0.0-1) unstable; urgency=medium

  * First release.

 -- A B <a@example.org>  Thu, 31 Dec 2026 00:00:00 +0000
")
if(NOT changelog STREQUAL expected)
  message(FATAL_ERROR "the changelog is\n${changelog}\nnot\n${expected}")
endif()

foreach(bad IN ITEMS "## 1.0 (2026-12-31)" "## 1.0.0 2026-12-31" "## 1.0.0 (31.12.2026)")
  file(WRITE "${WORK_DIR}/BAD.md" "# News\n\n${bad}\n\n- Item.\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DNEWS=${WORK_DIR}/BAD.md" "-DOUT=${WORK_DIR}/bad" -DPACKAGE=pkg
            -DMAINTAINER=M -P "${AUTHEN_SOURCE_DIR}/cmake/news.cmake"
    RESULT_VARIABLE written ERROR_VARIABLE log)
  if(written EQUAL 0 OR NOT log MATCHES "BAD\\.md:3: ")
    message(FATAL_ERROR "the heading \"${bad}\" was taken, or the message names no line:\n${log}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
