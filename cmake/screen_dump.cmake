# SCRDUMP.EXE, which copies the text screen a DOS program left to a file: the DOS tests read it, and
# `make demo` shows it, so the top folder defines it whether or not the tests are built (its sources
# live with the other DOS test helpers: AUTHEN_DOS_SCRDUMP_SOURCES). Outside `all`, so a build
# without tests makes only the shipping programs.
authen_dos_program(authen_dos_scrdump SCRDUMP.EXE TEST_PROGRAM EXCLUDE_FROM_ALL
  LINKER_SCRIPT "${PROJECT_SOURCE_DIR}/tests/dos/helper.ld"
  SOURCES ${AUTHEN_DOS_SCRDUMP_SOURCES})
if(TARGET authen_dos_scrdump)
  add_dependencies(authen_demo_programs authen_dos_scrdump)
endif()
