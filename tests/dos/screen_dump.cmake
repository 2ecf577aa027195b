# SCRDUMP.EXE, which copies the text screen a DOS program left to a file: the DOS tests read it, and
# `make demo` shows it. Outside `all`, so a build without tests makes only the shipping programs.
authen_dos_program(authen_dos_scrdump SCRDUMP.EXE TEST_PROGRAM EXCLUDE_FROM_ALL
  LINKER_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/helper.ld"
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/helper_start.cpp" "${CMAKE_CURRENT_LIST_DIR}/scrdump.cpp")
if(TARGET authen_dos_scrdump)
  add_dependencies(authen_demo_programs authen_dos_scrdump)
endif()
