# The Windows kworender.exe run under Wine as a user runs it, beside its DLL: -DTOOL= -DDLL=
# -DDATA_DIR= (the tool's test data) -DWORK_DIR= -DLAUNCHER=a|b|c (cmake/wine's exec, which
# keeps the bytes as the program wrote them). Standard output and written files must hold
# exactly the bytes the Linux build writes; messages are text, so their CR LF counts as a
# line end. Options start with - alone: a path that starts with / is a file, as on POSIX.
# Replacing a file with -o keeps its read-only, hidden and system attributes (set and read
# with Wine's attrib, which takes one attribute a call; Wine reports every file archive).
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

# A path from the root, as cmd hands one over, and /o, which is no option but a form name.
check(EXIT 0 STDOUT ${DATA_DIR}/two_forms_document.txt ARGS render ${WORK_DIR}/two_forms.vxo)
check(EXIT 0 STDOUT ${DATA_DIR}/two_forms_list.txt ARGS list ${WORK_DIR}/two_forms.vxo)
check(EXIT 1
      STDERR "kworender: two_forms.vxo: no form named \"/o\" (the file holds FORMA, FormB)"
      ARGS render two_forms.vxo /o slash_o.txt)
if(EXISTS ${WORK_DIR}/slash_o.txt)
  set(failures "${failures}\n  kworender render two_forms.vxo /o slash_o.txt wrote slash_o.txt")
endif()

# A document from a host that opened its stream "w": one problem, with its cure.
file(READ ${DATA_DIR}/two_forms_document.txt document)
string(REPLACE "\n" "\r\n" document "${document}")
file(WRITE ${WORK_DIR}/text_mode.txt "${document}")
check(EXIT 1
      STDERR "kworender: text_mode.txt: line 1: the lines end in CR LF, not a line feed alone, as a stream opened in text mode writes them: open it with \"wb\""
      ARGS check text_mode.txt)

# attrib's letters for file (the columns before its Windows path).
function(read_attributes file variable)
  execute_process(COMMAND ${launcher} attrib ${file} WORKING_DIRECTORY ${WORK_DIR}
                  OUTPUT_VARIABLE listed RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0 OR NOT listed MATCHES "^([^:]*) [A-Za-z]:")
    message(FATAL_ERROR "attrib ${file} failed (${status}): ${listed}")
  endif()
  string(REPLACE " " "" letters "${CMAKE_MATCH_1}")
  set(${variable} "${letters}" PARENT_SCOPE)
endfunction()

foreach(attributes IN ITEMS "R" "H" "S" "R;H;S")
  string(REPLACE ";" "" name "${attributes}")
  set(file kept_${name}.txt)
  file(WRITE ${WORK_DIR}/${file} "old\n")
  foreach(attribute IN LISTS attributes)
    execute_process(COMMAND ${launcher} attrib +${attribute} ${file} WORKING_DIRECTORY ${WORK_DIR}
                    TIMEOUT 60)
  endforeach()
  read_attributes(${file} before)
  check(EXIT 0 ARGS render two_forms.vxo -o ${file})
  check_same_bytes(${WORK_DIR}/${file} ${DATA_DIR}/two_forms_document.txt)
  read_attributes(${file} after)
  foreach(attribute IN LISTS attributes)
    if(NOT before MATCHES ${attribute})
      message(FATAL_ERROR "attrib +${attribute} ${file} did not set it: ${before}")
    endif()
    if(NOT after MATCHES ${attribute})
      set(failures "${failures}\n  -o ${file} dropped ${attribute}: attrib gives ${before}, then ${after}")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${tool} under Wine:${failures}")
endif()
message(STATUS "${tool} writes the same bytes as the Linux build")
