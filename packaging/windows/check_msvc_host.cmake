# Compiles SOURCE with CLANG for TARGET (an MSVC target) with INCLUDE_DIR and the headers in
# SYSTEM_INCLUDE_DIR, links it into HOST with LLD_LINK and IMPORT_LIBRARY alone, and fails
# unless HOST imports exactly the names in EXPORTS from KWORenderMgmt.dll (read with
# OBJDUMP -p). With LAUNCHER (a|b|c) it also runs HOST, from the DLL's folder, and fails
# unless it exits with 0.
include(${CMAKE_CURRENT_LIST_DIR}/../check_host.cmake) # run()

run(${CLANG} --target=${TARGET} -Wall -Wextra -Werror -I${INCLUDE_DIR} -isystem ${SYSTEM_INCLUDE_DIR}
    -c ${SOURCE} -o ${HOST}.obj)
run(${LLD_LINK} /nologo /nodefaultlib /entry:kwo_entry /subsystem:console /out:${HOST}
    ${HOST}.obj ${IMPORT_LIBRARY})

execute_process(COMMAND ${OBJDUMP} -p ${HOST} OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${HOST} failed")
endif()
if(NOT table MATCHES "\n\tDLL Name: KWORenderMgmt.dll\n[^\n]*\n((\t[0-9a-f]+\t +[0-9]+ +[^\n]+\n)+)")
  message(FATAL_ERROR "${HOST} imports nothing from KWORenderMgmt.dll:\n${table}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" imported "${CMAKE_MATCH_1}")
list(TRANSFORM imported STRIP)
list(SORT imported)
file(STRINGS ${EXPORTS} expected)
list(SORT expected)
if(NOT imported STREQUAL expected)
  message(FATAL_ERROR "${HOST} imports other names\n  imported: ${imported}\n  expected: ${expected}")
endif()
message(STATUS "${HOST} imports the exports by their plain names")

if(LAUNCHER)
  string(REPLACE "|" ";" launcher "${LAUNCHER}")
  get_filename_component(host_dir ${HOST} DIRECTORY)
  execute_process(COMMAND ${launcher} ${HOST} WORKING_DIRECTORY ${host_dir}
                  RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HOST} exited with ${status}: that many exports answered wrongly")
  endif()
  message(STATUS "${HOST} ran; every export answered as documented")
endif()
