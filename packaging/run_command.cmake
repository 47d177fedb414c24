# run(COMMAND ARGS...): runs a command and stops the script with its output unless it exits
# with 0.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed with ${status}:\n${out}")
  endif()
endfunction()
