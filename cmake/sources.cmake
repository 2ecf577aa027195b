# The source lists of the programs, named here and nowhere else: the core and the platform code that
# both targets share, the DOS platform that each DOS program is built over, each DOS program's own
# pieces, and the interrupt test helper's share of the platform (the host platform's files are listed
# by its own library, in platform/host/). Included by the top folder, so that every folder sees them.
#
# A program's list is what binds its port and its ends (EndProgram, and on DOS the end after a fatal
# report and the end before the 386): every program names exactly one definition of each, as
# platform/program_end.h sets out. The host programs get the host port and its ends from
# authen_host_platform; the fuzzers their own ends from fuzz/.

# Code that compiles unchanged for both targets: the check and the file calls, which reach the
# system only through the platform's headers.
set(AUTHEN_CORE_SOURCES
    check/check_run.cpp
    check/check_tables.cpp
    check/command_tail.cpp
    check/decode_tables.cpp
    check/word_loop.cpp
    check/word_sum.cpp
    dosfile/call_interrupt.cpp
    dosfile/file_calls.cpp)
list(TRANSFORM AUTHEN_CORE_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/")
# The platform code that both backends share, written over DOS services; each backend builds it in.
set(AUTHEN_SHARED_PLATFORM_SOURCES
    platform/shared/critical_error.cpp
    platform/shared/dos_call.cpp
    platform/shared/fatal_message.cpp
    platform/shared/sequential_file.cpp)
list(TRANSFORM AUTHEN_SHARED_PLATFORM_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/")

# The DOS platform: start-up, the end path, the console, the interrupt stub and the handlers; it is
# built over the platform code both targets share (AUTHEN_SHARED_PLATFORM_SOURCES) as well.
set(AUTHEN_DOS_PLATFORM_SOURCES
    platform/dos/cd_rom_drive.cpp
    platform/dos/closing_steps.cpp
    platform/dos/command_tail_area.cpp
    platform/dos/console.cpp
    platform/dos/data_segment.cpp
    platform/dos/fatal_error.cpp
    platform/dos/interrupt.cpp
    platform/dos/interrupt_handlers.cpp
    platform/dos/machine_state.cpp
    platform/dos/memory_functions.cpp
    platform/dos/program_stack.cpp
    platform/dos/program_start.cpp)

# AUTHEN.EXE's own main routine and ends (exit code 0 at every end); it is built over the core
# (AUTHEN_CORE_SOURCES), the shared platform and the DOS port (AUTHEN_DOS_PLATFORM_SOURCES) as well,
# and the tables source comes with each build.
set(AUTHEN_DOS_CHECKER_SOURCES
    platform/dos/authen/before_386.cpp
    platform/dos/authen/main.cpp
    platform/dos/authen/program_end.cpp)

# WORDSUM.EXE: the core files it uses, its run-order sums and lines, its own main routine and ends
# (errorlevel 1 after a failure), over the shared platform and the DOS port as well.
set(AUTHEN_DOS_WORDSUM_SOURCES
    check/word_loop.cpp
    check/word_sum.cpp
    dosfile/call_interrupt.cpp
    dosfile/file_calls.cpp
    tools/run_order_sum.cpp
    wordsum/sums_line.cpp
    wordsum/name_forms.cpp
    wordsum/dos/wordsum.cpp
    wordsum/dos/before_386.cpp
    wordsum/dos/program_end.cpp)

# VERDICT.EXE: its main routine and ends (the verdict's errorlevel, 0 at every other end), over the
# shared platform and the DOS port as well.
set(AUTHEN_DOS_VERDICT_SOURCES
    verdict/verdict.cpp
    verdict/before_386.cpp
    verdict/program_end.cpp)

# INTCALL: CallInterrupt and the interrupt stub as the programs compile them, over a start of its own.
set(AUTHEN_DOS_INTCALL_SOURCES
    tests/dos/helper_start.cpp
    tests/dos/intcall.cpp
    dosfile/call_interrupt.cpp
    platform/dos/interrupt.cpp
    platform/dos/data_segment.cpp)

# SCRDUMP: the screen copier of the DOS tests and the demo, over the test helpers' start.
set(AUTHEN_DOS_SCRDUMP_SOURCES
    tests/dos/helper_start.cpp
    tests/dos/scrdump.cpp)

foreach(list IN ITEMS AUTHEN_DOS_PLATFORM_SOURCES AUTHEN_DOS_CHECKER_SOURCES AUTHEN_DOS_WORDSUM_SOURCES
                      AUTHEN_DOS_VERDICT_SOURCES AUTHEN_DOS_INTCALL_SOURCES AUTHEN_DOS_SCRDUMP_SOURCES)
  list(TRANSFORM ${list} PREPEND "${PROJECT_SOURCE_DIR}/")
endforeach()
