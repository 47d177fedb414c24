# Dumps FORM_FILE, builds the dump into a new file under WORK_DIR, and fails unless the new
# file equals FORM_FILE byte for byte.
get_filename_component(name ${FORM_FILE} NAME_WE)
set(source ${WORK_DIR}/${name}.dump.src)
set(rebuilt ${WORK_DIR}/${name}.rebuilt.vxo)
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${TOOL} dump ${FORM_FILE} OUTPUT_FILE ${source} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kworender dump ${FORM_FILE} failed with ${status}")
endif()
execute_process(COMMAND ${TOOL} build ${source} -o ${rebuilt} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kworender build ${source} failed with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FORM_FILE} ${rebuilt}
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${rebuilt} differs from ${FORM_FILE}")
endif()
