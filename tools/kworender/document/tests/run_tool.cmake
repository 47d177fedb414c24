# Runs the command after "-P this-file" and checks its exit status against the regular
# expression STATUS, its standard output against OUTPUT and its standard error against
# ERROR (each when given).
set(command)
set(script_seen OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(script_seen)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL CMAKE_CURRENT_LIST_FILE)
    set(script_seen ON)
  endif()
endforeach()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE error)
if(NOT status MATCHES "^(${STATUS})$")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout: ${output}\nstderr: ${error}")
endif()
if(DEFINED OUTPUT AND NOT output MATCHES "${OUTPUT}")
  message(FATAL_ERROR "stdout does not match ${OUTPUT}:\n${output}")
endif()
if(DEFINED ERROR AND NOT error MATCHES "${ERROR}")
  message(FATAL_ERROR "stderr does not match ${ERROR}:\n${error}")
endif()
