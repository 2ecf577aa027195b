# cmake -DGIT=git -DSOURCE_DIR=DIR -DOUT=FILE -P tree_state.cmake
# Writes OUT, what `git status --porcelain` says of the tree, only when that differs from what OUT
# holds: AUTHEN.ZIP, which depends on it, is made again when a file starts or stops being a change
# (an untracked file that appears included), and not otherwise.
foreach(required GIT SOURCE_DIR OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "tree_state.cmake: -D${required}= is required")
  endif()
endforeach()
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain
                OUTPUT_VARIABLE state RESULT_VARIABLE failed ERROR_VARIABLE why)
if(failed)
  set(state "git status failed: ${why}")
endif()
file(WRITE "${OUT}.new" "${state}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
