# Link-time optimisation of the host programs we ship, authen and wordsum. Every 1 KiB piece the check
# reads passes through five files (the sum, the file call, CallInterrupt, the host's services and the
# read-ahead), and only the link sees them all: joined there, a warm 512 MiB file sums 3-4% faster.
# The libraries hold both forms (fat objects). Every other program (the tests, the table generator,
# the benchmarks) links the plain one and so runs the code as written; the end-to-end tests run the
# shipped programs, optimised across files.
# GCC only, and only in the optimised build types: other compilers' forms need a linker of their own.
option(AUTHEN_LINK_TIME_OPTIMIZATION "Optimise authen and wordsum across files at link time (GCC)" ON)

set(AUTHEN_LTO_COMPILE_OPTIONS "")
set(AUTHEN_LTO_LINK_OPTIONS "")
if(AUTHEN_LINK_TIME_OPTIMIZATION AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  # =auto: the link runs its parts side by side, through make's job server where there is one.
  set(AUTHEN_LTO_COMPILE_OPTIONS -flto=auto -ffat-lto-objects)
  set(AUTHEN_LTO_LINK_OPTIONS -flto=auto)
  # GCC's linker optimises fat objects unless told not to: every link of this tree is plain by
  # default. -fno-lto wins wherever it stands on the command line, so a shipped program drops it.
  add_link_options(-fno-lto)
  message(STATUS "authen and wordsum: link-time optimisation on (AUTHEN_LINK_TIME_OPTIMIZATION)")
endif()

# authen_lto_objects(TARGET...): the targets' objects carry the form the link optimises.
function(authen_lto_objects)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${AUTHEN_LTO_COMPILE_OPTIONS})
  endforeach()
endfunction()

# authen_lto_program(TARGET): a shipped program, linked with that optimisation.
function(authen_lto_program target)
  authen_lto_objects(${target})
  if(AUTHEN_LTO_LINK_OPTIONS)
    get_target_property(options ${target} LINK_OPTIONS)
    if(NOT options)
      set(options "")
    endif()
    list(REMOVE_ITEM options -fno-lto)
    set_property(TARGET ${target} PROPERTY LINK_OPTIONS ${options} ${AUTHEN_LTO_LINK_OPTIONS})
  endif()
endfunction()
