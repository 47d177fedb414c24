# Runs one example program and compares what it printed with what the document shows.
#   cmake -DPROGRAM=... [-DARGS=...] -DEXPECTED=... -DNAME=... -P run_example.cmake
# It runs in the working directory, and leaves NAME.out there (and NAME.shown on a mismatch).
# The document shows output bytes escaped: a tab as \t, a backslash as \\, and every other
# byte outside printable ASCII and the line feed as \xHH (lower-case hex).
set(printed ${CMAKE_CURRENT_BINARY_DIR}/${NAME})
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE ${printed}.out RESULT_VARIABLE status)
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
