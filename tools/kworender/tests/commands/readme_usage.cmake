# Compares the usage line of `TOOL COMMAND --help` with the one the README gives at the top of
# the command's section, for each of COMMANDS. Runs of spaces and line breaks count as one
# space, so that either may be wrapped anywhere.
#   TOOL      the kworender binary
#   README    the README.md to read
#   COMMANDS  the subcommands, separated by commas
cmake_minimum_required(VERSION 3.25)
file(READ ${README} readme)
string(REPLACE "," ";" commands "${COMMANDS}")

function(one_line text out)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(command IN LISTS commands)
  # The section opens with the usage in backquotes: ### COMMAND, a blank line, `kworender ...`.
  set(opening "### ${command}\n\n`")
  string(FIND "${readme}" "${opening}" at)
  if(at EQUAL -1)
    string(APPEND failures "\n  ${command}: the README has no section that opens with its usage")
    continue()
  endif()
  string(LENGTH "${opening}" skip)
  math(EXPR at "${at} + ${skip}")
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(FIND "${rest}" "`" end)
  string(SUBSTRING "${rest}" 0 ${end} documented)
  one_line("${documented}" documented)

  execute_process(COMMAND ${TOOL} ${command} --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
  # The usage runs from "Usage: " to the first blank line.
  string(FIND "${help}" "Usage: " at)
  if(NOT status EQUAL 0 OR at EQUAL -1)
    string(APPEND failures "\n  ${command}: --help has no usage line (status ${status})")
    continue()
  endif()
  math(EXPR at "${at} + 7")
  string(SUBSTRING "${help}" ${at} -1 rest)
  string(FIND "${rest}" "\n\n" end)
  string(SUBSTRING "${rest}" 0 ${end} usage)
  one_line("${usage}" usage)

  if(NOT usage STREQUAL documented)
    string(APPEND failures "\n  ${command}:\n    README: ${documented}\n    --help: ${usage}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "usage lines that differ:${failures}")
endif()
