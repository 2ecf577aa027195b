# Real-mode DOS programs built with the host's g++ in -m16 mode and GNU ld.
#
# Including this file detects the toolchain once and sets AUTHEN_DOS_TOOLCHAIN (ON/OFF, in the cache,
# so every directory sees it). Without the toolchain the functions below do nothing.
#
# authen_dos_program(TARGET OUTPUT_NAME [TEST_PROGRAM] [EXCLUDE_FROM_ALL] LINKER_SCRIPT script SOURCES src...
#                    [DEPENDS dep...] [COMPILE_OPTIONS opt...])
#   Compiles each source for real mode with -I${PROJECT_SOURCE_DIR} and links them with the script
#   into AUTHEN_DOS_PROGRAMS_DIR/OUTPUT_NAME, or with TEST_PROGRAM into AUTHEN_DOS_TEST_PROGRAMS_DIR:
#   the shipping programs stay alone in their folder, where a test helper cannot be shipped with
#   them by mistake. GNU ld drops unreached sections only when it writes ELF, so the link writes the
#   ELF image first (the name's stem + .elf, with the link map, the stem + .map, in
#   AUTHEN_DOS_LINK_DIR) and objcopy makes the script's flat binary of it.
#   TARGET is part of `all` unless EXCLUDE_FROM_ALL. DEPENDS: targets or files the sources need first (generated sources).
#   COMPILE_OPTIONS: added to the real-mode options for this program only. STACK_CHECK: the link
#   also proves the stack (tools/dos_stack_check.cpp), for objects built with -fcallgraph-info=su.
#   FILE_SIZE_LIMIT: the file size the program must stay under, for a script that asserts it
#   (platform/dos/exe.ld reads it as __file_size_limit).
#
# authen_dos_checker(TARGET OUTPUT_NAME TABLES_CPP [TEST_PROGRAM] [DEPENDS dep...])
#   The DOS checker: the core, AUTHEN_DOS_CHECKER_SOURCES, the DOS platform and the given generated
#   tables source.
#
# authen_dos_tool(TARGET OUTPUT_NAME FILE_SIZE_LIMIT bytes SOURCES src...)
#   A DOS program over the DOS platform whose SOURCES define its own main routine (DosMain), its own
#   ends (platform/program_end.h, platform/dos/program_end.h) and its own end before the 386
#   (platform/dos/before_386.h), and bring the core files it uses.
#
# The source lists are in sources.cmake.
include_guard(GLOBAL)

# In the cache, as every directory that builds DOS programs needs them.
set(AUTHEN_DOS_PROGRAMS_DIR "${CMAKE_BINARY_DIR}/dos" CACHE INTERNAL "The shipping DOS programs")
set(AUTHEN_DOS_TEST_PROGRAMS_DIR "${CMAKE_BINARY_DIR}/dos-tests" CACHE INTERNAL "The DOS test helpers")
set(AUTHEN_DOS_LINK_DIR "${CMAKE_BINARY_DIR}/dos-link" CACHE INTERNAL "ELF images and link maps")

# Real mode on a 386: no PIC, no unwind tables, no libgcc, every function and object in its own
# section so that the link keeps only what is reached; no frame pointer and 4-byte stack alignment,
# which cost code and stack in 16-bit code and buy nothing there. --param=min-pagesize=0: GCC takes an
# address below 4 KiB for a null pointer plus an offset and warns at every access through one, yet in
# the tiny model the program's own data lies at such offsets.
set(AUTHEN_DOS_COMPILE_OPTIONS
    -m16 -march=i386 -Os -g0 -ffreestanding -fno-exceptions -fno-rtti -fno-pie
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -fcf-protection=none
    -fno-threadsafe-statics -fno-use-cxa-atexit --param=min-pagesize=0
    -ffunction-sections -fdata-sections -fomit-frame-pointer -mpreferred-stack-boundary=2
    CACHE INTERNAL "Compile options of the DOS programs")

function(_authen_dos_detect_toolchain)
  set(found OFF)
  if(AUTHEN_BUILD_DOS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    find_program(AUTHEN_DOS_LINKER NAMES ld.bfd ld DOC "GNU ld for the DOS programs")
    find_program(AUTHEN_DOS_OBJCOPY NAMES objcopy DOC "GNU objcopy for the DOS programs")
    set(probe_dir "${CMAKE_BINARY_DIR}/CMakeFiles/authen_dos_probe")
    file(MAKE_DIRECTORY "${probe_dir}")
    file(WRITE "${probe_dir}/probe.cpp"
         "#include <cstdint>\nstd::uint16_t Probe(std::uint16_t x) { return static_cast<std::uint16_t>(x + 1); }\n")
    execute_process(
      COMMAND "${CMAKE_CXX_COMPILER}" ${AUTHEN_DOS_COMPILE_OPTIONS} -c probe.cpp -o probe.o
      WORKING_DIRECTORY "${probe_dir}" RESULT_VARIABLE compiled OUTPUT_QUIET ERROR_QUIET)
    if(compiled EQUAL 0 AND AUTHEN_DOS_LINKER AND AUTHEN_DOS_OBJCOPY)
      execute_process(
        COMMAND "${AUTHEN_DOS_LINKER}" -m elf_i386 -r -o linked.o probe.o
        WORKING_DIRECTORY "${probe_dir}" RESULT_VARIABLE linked OUTPUT_QUIET ERROR_QUIET)
      if(linked EQUAL 0)
        set(found ON)
      endif()
    endif()
  endif()
  set(AUTHEN_DOS_TOOLCHAIN ${found} CACHE INTERNAL "g++ -m16 and GNU ld can build the DOS programs")
  if(NOT AUTHEN_BUILD_DOS)
    set(why "AUTHEN_BUILD_DOS is OFF")
    message(STATUS "DOS programs not built (${why})")
  elseif(found)
    message(STATUS "DOS toolchain: ${CMAKE_CXX_COMPILER} -m16, ${AUTHEN_DOS_LINKER}")
  else()
    set(why "no g++ -m16 toolchain")
    message(STATUS "DOS programs skipped: g++ -m16 cannot compile <cstdint> freestanding or GNU ld "
                   "or objcopy is missing (apt-get install g++-multilib binutils)")
  endif()
  # Why the DOS parts are missing, for the messages of the folders that build on them.
  set(AUTHEN_DOS_MISSING_WHY "${why}" CACHE INTERNAL "Why the DOS programs are not built")
endfunction()

_authen_dos_detect_toolchain()

function(authen_dos_program target output_name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "TEST_PROGRAM;EXCLUDE_FROM_ALL;STACK_CHECK" "LINKER_SCRIPT;FILE_SIZE_LIMIT"
                        "SOURCES;DEPENDS;COMPILE_OPTIONS")
  if(NOT AUTHEN_DOS_TOOLCHAIN)
    return()
  endif()
  if(NOT arg_LINKER_SCRIPT OR NOT arg_SOURCES)
    message(FATAL_ERROR "authen_dos_program(${target}): LINKER_SCRIPT and SOURCES are required")
  endif()

  set(objects ${target}_objects)
  add_library(${objects} OBJECT ${arg_SOURCES})
  target_include_directories(${objects} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_compile_options(${objects} PRIVATE ${AUTHEN_WARNINGS} ${AUTHEN_DOS_COMPILE_OPTIONS} ${arg_COMPILE_OPTIONS})
  # No host flags that would change the code model.
  set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  foreach(dep IN LISTS arg_DEPENDS)
    if(TARGET ${dep})
      add_dependencies(${objects} ${dep})
    else()
      set_property(TARGET ${objects} APPEND PROPERTY OBJECT_DEPENDS "${dep}")
    endif()
  endforeach()

  if(arg_TEST_PROGRAM)
    set(out_dir "${AUTHEN_DOS_TEST_PROGRAMS_DIR}")
  else()
    set(out_dir "${AUTHEN_DOS_PROGRAMS_DIR}")
  endif()
  set(out "${out_dir}/${output_name}")
  get_filename_component(stem "${output_name}" NAME_WE)
  set(stack_check)
  set(stack_check_tool)
  if(arg_STACK_CHECK)
    # Each object's call graph lies beside it (x.cpp.o, x.cpp.ci); the tool takes the objects' names.
    set(stack_check COMMAND dos_stack_check "${output_name}" ${AUTHEN_DOS_STACK_BYTES}
                    ${AUTHEN_DOS_CRITICAL_ERROR_STACK_BYTES} "$<TARGET_OBJECTS:${objects}>")
    set(stack_check_tool dos_stack_check)
  endif()
  set(size_limit)
  if(arg_FILE_SIZE_LIMIT)
    set(size_limit "--defsym=__file_size_limit=${arg_FILE_SIZE_LIMIT}")
  endif()
  set(map "${AUTHEN_DOS_LINK_DIR}/${stem}.map")
  set(elf "${AUTHEN_DOS_LINK_DIR}/${stem}.elf")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}" "${AUTHEN_DOS_LINK_DIR}"
    # --no-warn-rwx-segments: the tiny model's one segment is code, data and stack, writable and
    # executable by design.
    COMMAND "${AUTHEN_DOS_LINKER}" -m elf_i386 -nostdlib --orphan-handling=error --gc-sections
            --oformat=elf32-i386 --no-warn-rwx-segments ${size_limit}
            -T "${arg_LINKER_SCRIPT}" "-Map=${map}" -o "${elf}" "$<TARGET_OBJECTS:${objects}>"
    ${stack_check}
    COMMAND "${AUTHEN_DOS_OBJCOPY}" -O binary "${elf}" "${out}"
    DEPENDS ${objects} "$<TARGET_OBJECTS:${objects}>" "${arg_LINKER_SCRIPT}" ${stack_check_tool}
    BYPRODUCTS "${map}" "${elf}"
    COMMENT "Linking DOS program ${output_name}"
    COMMAND_EXPAND_LISTS VERBATIM)
  set(in_all ALL)
  if(arg_EXCLUDE_FROM_ALL)
    set(in_all)
    set_target_properties(${objects} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  add_custom_target(${target} ${in_all} DEPENDS "${out}")
  set_target_properties(${target} PROPERTIES AUTHEN_DOS_OUTPUT "${out}")
endfunction()

# The programs over the DOS platform are built for size first (-Oz over -Os) and pass the first three
# arguments in registers (-mregparm=3), a third less code at every call. That asks every assembly
# entry point to say its convention: a routine written in assembly and called from C++, or a C++
# function that assembly calls with arguments, is declared [[gnu::regparm(N)]] with the N its code
# keeps to (IssueInterruptStub and ProcessorFault take theirs on the stack, DosProgramEntry in EAX).
#
# Each object of these programs also gets its call graph with every function's stack use
# (-fcallgraph-info=su), from which tools/dos_stack_check.cpp proves at every link that the deepest
# chain fits the stack with a margin, and prints the figure; a chain that passes fails the link.
set(AUTHEN_DOS_PLATFORM_OPTIONS -Oz -mregparm=3 -fcallgraph-info=su CACHE INTERNAL "Compile options of the DOS platform's programs")

# The two stacks the check measures against, as platform/configuration.h sets them.
file(STRINGS "${PROJECT_SOURCE_DIR}/platform/configuration.h" stack_defines
     REGEX "^#define AUTHEN_(CRITICAL_ERROR_)?STACK_BYTES ")
foreach(define IN LISTS stack_defines)
  if(define MATCHES "^#define AUTHEN_(CRITICAL_ERROR_)?STACK_BYTES (.+)$")
    math(EXPR bytes "${CMAKE_MATCH_2}")
    set(AUTHEN_DOS_${CMAKE_MATCH_1}STACK_BYTES ${bytes} CACHE INTERNAL "A DOS stack's size")
  endif()
endforeach()
if(NOT AUTHEN_DOS_STACK_BYTES OR NOT AUTHEN_DOS_CRITICAL_ERROR_STACK_BYTES)
  message(FATAL_ERROR "platform/configuration.h: AUTHEN_STACK_BYTES or AUTHEN_CRITICAL_ERROR_STACK_BYTES not found")
endif()

# AUTHEN.EXE, test builds of it included, stays under 9 KiB.
set(AUTHEN_DOS_CHECKER_SIZE_LIMIT 9216 CACHE INTERNAL "The file size AUTHEN.EXE stays under")

# The DOS checker: the core, its own pieces, the DOS platform and the given generated tables source.
function(authen_dos_checker target output_name tables_cpp)
  cmake_parse_arguments(PARSE_ARGV 3 arg "TEST_PROGRAM" "" "DEPENDS")
  set(test_program)
  if(arg_TEST_PROGRAM)
    set(test_program TEST_PROGRAM)
  endif()
  authen_dos_program(${target} ${output_name} ${test_program}
    LINKER_SCRIPT "${PROJECT_SOURCE_DIR}/platform/dos/exe.ld"
    SOURCES ${AUTHEN_CORE_SOURCES} ${AUTHEN_DOS_CHECKER_SOURCES} ${AUTHEN_SHARED_PLATFORM_SOURCES}
            ${AUTHEN_DOS_PLATFORM_SOURCES} "${tables_cpp}"
    DEPENDS ${arg_DEPENDS}
    COMPILE_OPTIONS ${AUTHEN_DOS_PLATFORM_OPTIONS} STACK_CHECK
    FILE_SIZE_LIMIT ${AUTHEN_DOS_CHECKER_SIZE_LIMIT})
endfunction()

function(authen_dos_tool target output_name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FILE_SIZE_LIMIT" "SOURCES")
  if(NOT arg_FILE_SIZE_LIMIT)
    message(FATAL_ERROR "authen_dos_tool(${target}): FILE_SIZE_LIMIT is required")
  endif()
  authen_dos_program(${target} ${output_name}
    LINKER_SCRIPT "${PROJECT_SOURCE_DIR}/platform/dos/exe.ld"
    SOURCES ${arg_SOURCES} ${AUTHEN_SHARED_PLATFORM_SOURCES} ${AUTHEN_DOS_PLATFORM_SOURCES}
    COMPILE_OPTIONS ${AUTHEN_DOS_PLATFORM_OPTIONS} STACK_CHECK
    FILE_SIZE_LIMIT ${arg_FILE_SIZE_LIMIT})
endfunction()

# authen_dos_test(NAME LABEL label SUPPORT library [DEPENDS target...])
#   A GoogleTest program NAME.cpp in the calling folder that runs DOS programs in an emulator, linked
#   with the emulator's test support library, built into the tests folder after the programs it runs
#   (DEPENDS), its cases found at build time and labelled `label` for ctest -L.
function(authen_dos_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;SUPPORT" "DEPENDS")
  add_executable(${name} ${name}.cpp)
  target_compile_options(${name} PRIVATE ${AUTHEN_WARNINGS} -Wno-conversion)
  target_link_libraries(${name} PRIVATE ${arg_SUPPORT} GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 LABELS ${arg_LABEL})
endfunction()
