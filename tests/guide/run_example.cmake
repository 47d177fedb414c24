# Runs one example program and compares what it printed with what the document shows.
#   cmake -DPROGRAM=... [-DARGS=...] [-DINPUT_PROGRAM=...] -DEXPECTED=... -DNAME=...
#         -P run_example.cmake
# With INPUT_PROGRAM, what that program prints is the example's standard input; with
# LINES_TOOL (kworender) too, the document it prints (INPUT_PROGRAM --document) as JSON Lines.
# It runs in the working directory, and leaves NAME.out there (and NAME.shown on a mismatch).
# The document shows output bytes escaped: a tab as \t, a backslash as \\, and every other
# byte outside printable ASCII and the line feed as \xHH (lower-case hex).
set(printed ${CMAKE_CURRENT_BINARY_DIR}/${NAME})
if(DEFINED LINES_TOOL)
  execute_process(COMMAND ${INPUT_PROGRAM} --document COMMAND ${LINES_TOOL} json --lines -
                  COMMAND ${PROGRAM} ${ARGS}
                  OUTPUT_FILE ${printed}.out RESULTS_VARIABLE statuses)
elseif(DEFINED INPUT_PROGRAM)
  execute_process(COMMAND ${INPUT_PROGRAM} COMMAND ${PROGRAM} ${ARGS}
                  OUTPUT_FILE ${printed}.out RESULTS_VARIABLE statuses)
endif()
if(DEFINED INPUT_PROGRAM)
  set(status 0)
  foreach(each IN LISTS statuses)
    if(NOT each EQUAL 0)
      set(status ${each})
    endif()
  endforeach()
else()
  execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE ${printed}.out RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME}: the example exited with ${status}")
endif()

file(READ ${printed}.out hex HEX)
string(LENGTH "${hex}" hex_length)
set(shown "")
set(position 0)
while(position LESS hex_length)
  string(SUBSTRING "${hex}" ${position} 2 byte)
  math(EXPR position "${position} + 2")
  math(EXPR code "0x${byte}")
  if(code EQUAL 10)
    string(APPEND shown "\n")
  elseif(code EQUAL 9)
    string(APPEND shown "\\t")
  elseif(code EQUAL 92)
    string(APPEND shown "\\\\")
  elseif(code GREATER_EQUAL 32 AND code LESS 127)
    string(ASCII ${code} character)
    string(APPEND shown "${character}")
  else()
    string(APPEND shown "\\x${byte}")
  endif()
endwhile()

file(READ ${EXPECTED} expected)
if(NOT shown STREQUAL expected)
  file(WRITE ${printed}.shown "${shown}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "--- shown in the document:")
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${EXPECTED})
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "--- printed:")
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${printed}.shown)
  message(FATAL_ERROR "${NAME}: the output differs from the document "
                      "(diff -u ${EXPECTED} ${printed}.shown)")
endif()
