# Compiles SOURCES (a|b|c) with CLANG for TARGET (an MSVC target) and FLAGS (a|b, optional),
# with INCLUDE_DIR and the headers in SYSTEM_INCLUDE_DIR, links them into HOST with LLD_LINK
# and LIBRARIES (a|b: KWORenderMgmt.lib, then any C runtime import library), and fails unless
# HOST imports exactly the names in EXPORTS from KWORenderMgmt.dll (read with OBJDUMP -p).
# With LAUNCHER (a|b|c) it also runs HOST, from the DLL's folder: with EXPECTED and WORK_DIR
# through run_import_host.cmake, which compares the document it writes byte for byte, and
# otherwise it fails unless HOST exits with 0.
include(${CMAKE_CURRENT_LIST_DIR}/../check_host.cmake) # run()

string(REPLACE "|" ";" sources "${SOURCES}")
string(REPLACE "|" ";" flags "${FLAGS}")
string(REPLACE "|" ";" libraries "${LIBRARIES}")
set(objects "")
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME_WE)
  set(object ${HOST}.${name}.obj)
  run(${CLANG} --target=${TARGET} ${flags} -Wall -Wextra -Werror -I${INCLUDE_DIR}
      -isystem ${SYSTEM_INCLUDE_DIR} -c ${source} -o ${object})
  list(APPEND objects ${object})
endforeach()
# /safeseh:no: the MinGW-w64 runtime import libraries carry no safe exception handler tables.
run(${LLD_LINK} /nologo /nodefaultlib /safeseh:no /entry:kwo_entry /subsystem:console
    /out:${HOST} ${objects} ${libraries})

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

if(LAUNCHER AND EXPECTED)
  run(${CMAKE_COMMAND} -DHOST=${HOST} -DEXPECTED=${EXPECTED} -DWORK_DIR=${WORK_DIR}
      "-DLAUNCHER=${LAUNCHER}" -P ${CMAKE_CURRENT_LIST_DIR}/../../tests/c_host/run_import_host.cmake)
  message(STATUS "${HOST} wrote the expected document")
elseif(LAUNCHER)
  string(REPLACE "|" ";" launcher "${LAUNCHER}")
  get_filename_component(host_dir ${HOST} DIRECTORY)
  execute_process(COMMAND ${launcher} ${HOST} WORKING_DIRECTORY ${host_dir}
                  RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HOST} exited with ${status}: that many exports answered wrongly")
  endif()
  message(STATUS "${HOST} ran; every export answered as documented")
endif()
