# check_host(PROGRAM FORM_FILE EXPECTED [LIBRARY_DIR]): runs the example host on FORM_FILE
# and fails unless it exits with 0 and writes exactly the EXPECTED document.
function(check_host program form_file expected)
  set(environment)
  if(ARGC GREATER 3)
    set(environment ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${ARGV3})
  endif()
  execute_process(COMMAND ${environment} ${program} ${form_file}
                  RESULT_VARIABLE status OUTPUT_VARIABLE document ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} ${form_file} failed with ${status}: ${errors}")
  endif()
  file(READ ${expected} expected_document)
  if(NOT document STREQUAL expected_document)
    message(FATAL_ERROR "${program} wrote a document that differs from ${expected}:\n${document}")
  endif()
endfunction()

# run(COMMAND ARGS...): runs the command and fails with its output unless it exits with 0.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed with ${status}:\n${out}")
  endif()
endfunction()
