# kworender_cli_test(NAME [WORKING_DIRECTORY DIR] [FIXTURES F ...] [EXIT N] [STDIN FILE]
#                    [STDOUT FILE] [STDOUT_HAS TEXT] [STDERR LINE]
#                    [OUTPUT FILE [OUTPUT_BEFORE TEXT] [OUTPUT_EQUALS FILE]] ARGS ...)
# The one way the tool's tests run it as a process: kworender ARGS in DIR (by default
# kworender_cli_directory, else the current binary directory), checked by run_cli_case.cmake
# (which says what each key checks), after the CTest fixtures F were set up.
function(kworender_cli_test name)
  cmake_parse_arguments(PARSE_ARGV 1 CASE ""
    "WORKING_DIRECTORY;EXIT;STDIN;STDOUT;STDOUT_HAS;STDERR;OUTPUT;OUTPUT_BEFORE;OUTPUT_EQUALS"
    "FIXTURES;ARGS")
  set(defines -DEXIT=0)
  foreach(key EXIT STDIN STDOUT STDOUT_HAS STDERR OUTPUT OUTPUT_BEFORE OUTPUT_EQUALS)
    if(DEFINED CASE_${key})
      list(APPEND defines "-D${key}=${CASE_${key}}")
    endif()
  endforeach()
  if(NOT DEFINED CASE_WORKING_DIRECTORY)
    if(DEFINED kworender_cli_directory)
      set(CASE_WORKING_DIRECTORY ${kworender_cli_directory})
    else()
      set(CASE_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
  endif()
  add_test(NAME kworender.cli.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:kworender> ${defines}
                   -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_cli_case.cmake -- ${CASE_ARGS}
           WORKING_DIRECTORY ${CASE_WORKING_DIRECTORY})
  if(CASE_FIXTURES)
    set_tests_properties(kworender.cli.${name} PROPERTIES FIXTURES_REQUIRED "${CASE_FIXTURES}")
  endif()
endfunction()
