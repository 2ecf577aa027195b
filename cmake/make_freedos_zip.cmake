# cmake -DSTAGE=DIR -DOUT=FILE -DSOURCE_DIR=DIR -DDOS_DIR=DIR -DLSM=FILE -DREADME=FILE -DMANUALS=DIR
#       -DTREE_STATE=FILE -DVERSION=X.Y.Z -DEPOCH=SECONDS -DZIP=zip -DGIT=git -P make_freedos_zip.cmake
# Writes OUT, AUTHEN.ZIP in the layout of a FreeDOS package, from a fresh STAGE folder: the programs
# and AUTHEN.SUM from DOS_DIR, the DOS manuals from MANUALS, the text files with CR LF line ends, the
# source as `git archive` gives HEAD (which dates its entries by the commit). A tree that differs
# from HEAD (a changed tracked file, an untracked one that is not ignored: TREE_STATE, as
# tree_state.cmake wrote it, is not empty) gives the LSM's version the mark +dirty: its programs
# are not those of SOURCES.ZIP. The same inputs give the same bytes: every file and folder dated EPOCH, the times taken in
# UTC, no extra attributes, DOS attributes only, the entries in a fixed order.
foreach(required STAGE OUT SOURCE_DIR DOS_DIR LSM README MANUALS TREE_STATE VERSION EPOCH ZIP GIT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "make_freedos_zip.cmake: -D${required}= is required")
  endif()
endforeach()

set(entries
    APPINFO/ APPINFO/AUTHEN.LSM
    BIN/ BIN/AUTHEN.EXE BIN/VERDICT.EXE BIN/WORDSUM.EXE
    DOC/ DOC/AUTHEN/ DOC/AUTHEN/AUTHEN.SUM DOC/AUTHEN/AUTHEN.TXT DOC/AUTHEN/EXAMPLE.BAT DOC/AUTHEN/LICENSE.TXT
    DOC/AUTHEN/README.TXT DOC/AUTHEN/VERDICT.TXT DOC/AUTHEN/WORDSUM.TXT
    SOURCE/ SOURCE/AUTHEN/ SOURCE/AUTHEN/SOURCES.ZIP)
# The decisions ledger, with the other documents in DOC/AUTHEN/.
list(APPEND entries DOC/AUTHEN/DECISION.TXT)

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/APPINFO" "${STAGE}/BIN" "${STAGE}/DOC/AUTHEN" "${STAGE}/SOURCE/AUTHEN")

function(write_text text to)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${STAGE}/${to}" "${text}")
endfunction()
function(copy_text from to)
  file(READ "${from}" text)
  write_text("${text}" "${to}")
endfunction()
file(READ "${TREE_STATE}" changes)
file(READ "${LSM}" lsm)
if(NOT changes STREQUAL "")
  string(REGEX REPLACE "(\nVersion: +[^\r\n]*)" "\\1+dirty" lsm "${lsm}")
endif()
write_text("${lsm}" APPINFO/AUTHEN.LSM)
copy_text("${DOS_DIR}/AUTHEN.SUM" DOC/AUTHEN/AUTHEN.SUM)
copy_text("${SOURCE_DIR}/LICENSE" DOC/AUTHEN/LICENSE.TXT)
copy_text("${README}" DOC/AUTHEN/README.TXT)
copy_text("${SOURCE_DIR}/packaging/freedos/EXAMPLE.BAT" DOC/AUTHEN/EXAMPLE.BAT)
copy_text("${SOURCE_DIR}/doc/decisions.md" DOC/AUTHEN/DECISION.TXT)
foreach(manual AUTHEN.TXT VERDICT.TXT WORDSUM.TXT)
  file(COPY_FILE "${MANUALS}/${manual}" "${STAGE}/DOC/AUTHEN/${manual}")
endforeach()
foreach(program AUTHEN.EXE VERDICT.EXE WORDSUM.EXE)
  file(COPY_FILE "${DOS_DIR}/${program}" "${STAGE}/BIN/${program}")
endforeach()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${GIT}" -C "${SOURCE_DIR}" archive --format=zip "--prefix=authen-${VERSION}/"
          -o "${STAGE}/SOURCE/AUTHEN/SOURCES.ZIP" HEAD
  RESULT_VARIABLE archived ERROR_VARIABLE why)
if(NOT archived EQUAL 0)
  message(FATAL_ERROR "git archive of ${SOURCE_DIR} failed: ${why}")
endif()

foreach(entry IN LISTS entries)
  execute_process(COMMAND touch -d "@${EPOCH}" "${STAGE}/${entry}" RESULT_VARIABLE touched)
  if(NOT touched EQUAL 0)
    message(FATAL_ERROR "cannot date ${STAGE}/${entry}")
  endif()
endforeach()

# zip adds to an archive that is there: a fresh one each time.
file(REMOVE "${OUT}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${ZIP}" -q -9 -X -k "${OUT}" ${entries}
  WORKING_DIRECTORY "${STAGE}"
  RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "zip could not write ${OUT}")
endif()
