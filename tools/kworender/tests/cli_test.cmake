# kworender_cli_test(NAME [WORKING_DIRECTORY DIR] [FIXTURES F ...] [EXIT N] [STDIN FILE]
#                    [STDOUT FILE] [STDOUT_HAS TEXT] [STDERR LINE] [MISTAKE TEXT] [WIDTH N]
#                    [OUTPUT FILE [OUTPUT_BEFORE TEXT] [OUTPUT_EQUALS FILE] [PLANT_LEFTOVER]]
#                    ARGS ...)
# The one way the tool's tests run it as a process: kworender ARGS in DIR (by default
# kworender_cli_directory, else the current binary directory), checked by run_cli_case.cmake
# (which says what each key checks), after the CTest fixtures F were set up. In OUTPUT and
# ARGS, <out> stands for a folder of the case's own, so that no other case's temporary file
# is ever taken for one this case left behind.
function(kworender_cli_test name)
  cmake_parse_arguments(PARSE_ARGV 1 CASE "PLANT_LEFTOVER"
    "WORKING_DIRECTORY;EXIT;STDIN;STDOUT;STDOUT_HAS;STDERR;MISTAKE;WIDTH;OUTPUT;OUTPUT_BEFORE;OUTPUT_EQUALS"
    "FIXTURES;ARGS")
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/cli_out/${name})
  file(MAKE_DIRECTORY ${out_dir})
  list(TRANSFORM CASE_ARGS REPLACE "<out>" "${out_dir}")
  if(DEFINED CASE_OUTPUT)
    string(REPLACE "<out>" "${out_dir}" CASE_OUTPUT "${CASE_OUTPUT}")
  endif()
  set(defines -DEXIT=0)
  foreach(key EXIT STDIN STDOUT STDOUT_HAS STDERR MISTAKE WIDTH OUTPUT OUTPUT_BEFORE OUTPUT_EQUALS)
    if(DEFINED CASE_${key})
      list(APPEND defines "-D${key}=${CASE_${key}}")
    endif()
  endforeach()
  if(CASE_PLANT_LEFTOVER)
    list(APPEND defines -DPLANT_LEFTOVER=ON)
  endif()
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
  if(CASE_PLANT_LEFTOVER)
    # Passes only when the harness failed the case for the planted file and nothing else.
    set_tests_properties(kworender.cli.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "temporary files left behind: [^\n]*/\\.kworender-planted"
      FAIL_REGULAR_EXPRESSION "failures besides the planted file")
  endif()
  if(CASE_FIXTURES)
    set_tests_properties(kworender.cli.${name} PROPERTIES FIXTURES_REQUIRED "${CASE_FIXTURES}")
  endif()
endfunction()
