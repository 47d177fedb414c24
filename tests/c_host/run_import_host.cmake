# Runs the import host: -DHOST= -DEXPECTED= -DWORK_DIR= [-DLAUNCHER=a|b|c], the program that
# runs it (cmake/wine's exec, which keeps the bytes as the program wrote them). Fails unless
# the host exits with 0 and both the file and standard output hold exactly the EXPECTED
# bytes. A host whose C runtime differs from the DLL's hangs in its first call, hence the
# time limit.
string(REPLACE "|" ";" launcher "${LAUNCHER}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(document ${WORK_DIR}/document.txt)
set(stdout ${WORK_DIR}/stdout.txt)
execute_process(COMMAND ${launcher} ${HOST} ${document} OUTPUT_FILE ${stdout}
                ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${HOST} failed (${status}):\n${errors}")
endif()
message(STATUS "${errors}")
file(READ ${EXPECTED} expected HEX)
foreach(output ${document} ${stdout})
  file(READ ${output} written HEX)
  if(NOT written STREQUAL expected)
    file(READ ${output} text)
    message(FATAL_ERROR "${output} differs from ${EXPECTED}:\n${text}")
  endif()
endforeach()
message(STATUS "the file and standard output hold the expected document")
