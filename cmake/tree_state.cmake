# cmake -DGIT=git -DSOURCE_DIR=DIR -DBUILD_DIR=DIR -DOUT=FILE -P tree_state.cmake
# Writes OUT, what `git status --porcelain` says of the tree (empty: the tree is its commit), only
# when that differs from what OUT holds: AUTHEN.ZIP, which depends on it, is made again when a file
# starts or stops being a change (an untracked file that appears included), and not otherwise. A
# build folder inside the tree that .gitignore does not name is the build's own, not a change.
foreach(required GIT SOURCE_DIR BUILD_DIR OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "tree_state.cmake: -D${required}= is required")
  endif()
endforeach()
set(pathspec "")
file(RELATIVE_PATH build_in_tree "${SOURCE_DIR}" "${BUILD_DIR}")
if(NOT build_in_tree MATCHES "^\\.\\./" AND NOT IS_ABSOLUTE "${build_in_tree}" AND NOT build_in_tree STREQUAL "")
  set(pathspec -- . ":(exclude)${build_in_tree}")
endif()
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain ${pathspec}
                OUTPUT_VARIABLE state RESULT_VARIABLE failed ERROR_VARIABLE why)
if(failed)
  set(state "git status failed: ${why}")
endif()
file(WRITE "${OUT}.new" "${state}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
