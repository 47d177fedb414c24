# The Windows kworender.exe run under Wine as a user runs it, beside its DLL: -DTOOL= -DDLL=
# -DDATA_DIR= (the tool's test data) -DWORK_DIR= -DLAUNCHER=a|b|c (cmake/wine's exec, which
# keeps the bytes as the program wrote them). Standard output and written files must hold
# exactly the bytes the Linux build writes; messages are text, so their CR LF counts as a
# line end. Paths are relative: Windows programs take "/x" for an option.
string(REPLACE "|" ";" launcher "${LAUNCHER}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${TOOL} ${DLL} ${DATA_DIR}/two_forms.src ${DATA_DIR}/cut_short.src
          ${DATA_DIR}/two_forms_envelope.txt DESTINATION ${WORK_DIR})
get_filename_component(tool ${TOOL} NAME)

set(failures "")
# check(EXIT status [STDOUT file] [STDERR line] ARGS ...)
function(check)
  cmake_parse_arguments(PARSE_ARGV 0 CASE "" "EXIT;STDOUT;STDERR" "ARGS")
  execute_process(COMMAND ${launcher} ${WORK_DIR}/${tool} ${CASE_ARGS}
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status
                  OUTPUT_FILE ${WORK_DIR}/stdout.bin ERROR_VARIABLE err TIMEOUT 60)
  string(REPLACE "\r\n" "\n" err "${err}")
  list(JOIN CASE_ARGS " " command)
  set(problems "")
  if(NOT status EQUAL CASE_EXIT)
    list(APPEND problems "exit status ${status}, expected ${CASE_EXIT}")
  endif()
  if(DEFINED CASE_STDOUT)
    file(READ ${WORK_DIR}/stdout.bin out HEX)
    file(READ ${CASE_STDOUT} expected HEX)
    if(NOT out STREQUAL expected)
      list(APPEND problems "standard output differs from ${CASE_STDOUT}")
    endif()
  endif()
  if(DEFINED CASE_STDERR AND NOT err STREQUAL "${CASE_STDERR}\n")
    list(APPEND problems "standard error is not the line: ${CASE_STDERR}\n  but: ${err}")
  elseif(NOT DEFINED CASE_STDERR AND NOT err STREQUAL "")
    list(APPEND problems "standard error is not empty: ${err}")
  endif()
  if(problems)
    set(failures "${failures}\n  kworender ${command}: ${problems}" PARENT_SCOPE)
  endif()
endfunction()

function(check_same_bytes file expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${file} ${expected}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    set(failures "${failures}\n  ${file} differs from ${expected}" PARENT_SCOPE)
  endif()
endfunction()

check(EXIT 0 STDOUT ${DATA_DIR}/version.txt ARGS --version)
check(EXIT 0 ARGS build two_forms.src -o two_forms.vxo)
check(EXIT 0
      STDERR "kworender: warning: cut_short.vxo: the library cannot render it: form FormB: record at offset 150 is cut short: its length is 64, the file has 32 bytes left"
      ARGS build cut_short.src -o cut_short.vxo)
check(EXIT 0 STDOUT ${DATA_DIR}/two_forms_document.txt ARGS render two_forms.vxo)
check(EXIT 0 STDOUT ${DATA_DIR}/two_forms_envelope.txt
      ARGS render two_forms.vxo formb FORMA --envelope --user-guid {user} --password-guid
           {password} --title "Two forms" --language EN)
check(EXIT 0 ARGS render two_forms.vxo -o rendered.txt)
check_same_bytes(${WORK_DIR}/rendered.txt ${DATA_DIR}/two_forms_document.txt)
check(EXIT 0 STDOUT ${DATA_DIR}/two_forms_list.txt ARGS list two_forms.vxo)
check(EXIT 0 STDOUT ${DATA_DIR}/two_forms_list.json ARGS list --json two_forms.vxo)
# json spools its pages in a temporary file, which the Windows runtime makes its own way.
check(EXIT 0 STDOUT ${DATA_DIR}/two_forms_envelope.json ARGS json two_forms_envelope.txt)
check(EXIT 0 ARGS json two_forms_envelope.txt -o two_forms.json)
check_same_bytes(${WORK_DIR}/two_forms.json ${DATA_DIR}/two_forms_envelope.json)
check(EXIT 1 STDOUT /dev/null
      STDERR "kworender: two_forms.src: line 1: expected \"FORMINFORMATION\" or \"<KWOFILE>\", found \"# FORMA: a box, a text, a skipped record\"...\nkworender: two_forms.src: line 19: expected \"ASCIIDATAAPPR\", found the end of the document"
      ARGS json two_forms.src)
check(EXIT 1 STDERR "kworender: missing.vxo: cannot open: No such file or directory"
      ARGS render missing.vxo)
check(EXIT 1
      STDERR "kworender: cut_short.vxo: form FormB: record at offset 150 is cut short: its length is 64, the file has 32 bytes left"
      ARGS render cut_short.vxo)
# A dump builds back into the same bytes.
execute_process(COMMAND ${launcher} ${WORK_DIR}/${tool} dump two_forms.vxo
                WORKING_DIRECTORY ${WORK_DIR} OUTPUT_FILE ${WORK_DIR}/two_forms.dump.src)
check(EXIT 0 ARGS build two_forms.dump.src -o rebuilt.vxo)
check_same_bytes(${WORK_DIR}/rebuilt.vxo ${WORK_DIR}/two_forms.vxo)

if(failures)
  message(FATAL_ERROR "${tool} under Wine:${failures}")
endif()
message(STATUS "${tool} writes the same bytes as the Linux build")
