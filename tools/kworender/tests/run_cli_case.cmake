# Runs kworender with the arguments after "--" and checks its exit status, what it printed
# and the file it was asked to write.
#   TOOL          the kworender binary
#   EXIT          the expected exit status
#   STDIN         a file fed to the tool's standard input through a pipe (none otherwise)
#   STDOUT        a file that standard output must equal
#   STDOUT_HAS    text that standard output must contain
#   STDERR        the one line standard error must hold; when not given, standard error must
#                 be empty. Whatever the case, a run that fails (status 1, 2 for diff, above 100
#                 for a command line mistake) must have written only lines that start with
#                 "kworender: ".
#   OUTPUT        the file given with -o; after a failure it must hold OUTPUT_BEFORE (written
#                 before the run) or not exist, and no temporary file may be left beside it
#   OUTPUT_EQUALS a file that OUTPUT must equal after the run (which, like diff's status 1,
#                 need not be 0)
#   PLANT_LEFTOVER  plants a temporary file beside OUTPUT after the run, to show that the
#                 leftover check above catches one (such a case is expected to fail)
set(args)
set(after_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    list(APPEND args "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator ON)
  endif()
endforeach()

set(failures "")
macro(fail message)
  string(APPEND failures "\n  ${message}")
endmacro()

if(DEFINED OUTPUT)
  file(REMOVE ${OUTPUT})
  if(DEFINED OUTPUT_BEFORE)
    file(WRITE ${OUTPUT} "${OUTPUT_BEFORE}")
  endif()
endif()

if(DEFINED STDIN)
  # Through a pipe, as from another program: standard input cannot be read twice.
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${STDIN} COMMAND ${TOOL} ${args}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${TOOL} ${args}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()

if(NOT status EQUAL EXIT)
  fail("exit status ${status}, expected ${EXIT}")
endif()
if(DEFINED STDOUT)
  file(READ ${STDOUT} expected)
  if(NOT out STREQUAL expected)
    fail("standard output differs from ${STDOUT}")
  endif()
endif()
if(DEFINED STDOUT_HAS)
  string(FIND "${out}" "${STDOUT_HAS}" found)
  if(found EQUAL -1)
    fail("standard output lacks: ${STDOUT_HAS}")
  endif()
endif()
if(DEFINED STDERR)
  if(NOT err STREQUAL "${STDERR}\n")
    fail("standard error is not the line: ${STDERR}")
  endif()
elseif(NOT err STREQUAL "")
  fail("standard error is not empty")
endif()
if(NOT status EQUAL 0)
  string(REGEX REPLACE "\n$" "" err_lines "${err}")
  string(REPLACE "\n" ";" err_lines "${err_lines}")
  foreach(line IN LISTS err_lines)
    if(NOT line MATCHES "^kworender: ")
      fail("a standard error line of a failed run lacks the kworender: prefix: ${line}")
    endif()
  endforeach()
endif()
if(DEFINED OUTPUT)
  if(DEFINED OUTPUT_EQUALS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${OUTPUT_EQUALS}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      fail("${OUTPUT} differs from ${OUTPUT_EQUALS}")
    endif()
  elseif(NOT status EQUAL 0 AND DEFINED OUTPUT_BEFORE)
    file(READ ${OUTPUT} kept)
    if(NOT kept STREQUAL OUTPUT_BEFORE)
      fail("${OUTPUT} was changed by a failed run")
    endif()
  elseif(NOT status EQUAL 0 AND EXISTS ${OUTPUT})
    fail("a failed run left ${OUTPUT} behind")
  endif()
  # The tool's temporary files are .kworender-XXXXXX in OUT's folder.
  get_filename_component(output_dir ${OUTPUT} DIRECTORY)
  if(output_dir STREQUAL "")
    set(output_dir .)
  endif()
  if(PLANT_LEFTOVER)
    if(failures)
      fail("failures besides the planted file")
    endif()
    file(WRITE ${output_dir}/.kworender-planted "")
  endif()
  file(GLOB leftovers "${output_dir}/.kworender-*")
  if(PLANT_LEFTOVER)
    file(REMOVE ${output_dir}/.kworender-planted)
  endif()
  if(leftovers)
    fail("temporary files left behind: ${leftovers}")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "kworender ${args}:${failures}\n--- stdout:\n${out}--- stderr:\n${err}")
endif()
