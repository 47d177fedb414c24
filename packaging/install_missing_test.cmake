# The set-up scripts' installer speaks in the name of the command the user ran, and does
# nothing when nothing is missing. Run with a PATH of the few tools it needs, so that this
# machine's apt-get and dpkg-query stay out of it.
#   cmake -DSCRIPT=.ci/install-missing -DWORK_DIR=... -P install_missing_test.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/bin)
foreach(tool bash dirname sed sort grep)
  find_program(found_${tool} ${tool} REQUIRED NO_CACHE)
  file(CREATE_LINK ${found_${tool}} ${WORK_DIR}/bin/${tool} SYMBOLIC)
endforeach()
find_program(bash bash REQUIRED NO_CACHE)

function(run_installer expected_status expected_errors)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${WORK_DIR}/bin
                          ${bash} ${SCRIPT} --from ./examples/run.sh --for "the examples"
                          kwo-no-such-package
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL expected_status OR NOT output STREQUAL "" OR
     NOT errors STREQUAL expected_errors)
    message(FATAL_ERROR "install-missing with ${ARGN}: status ${status}, printed "
                        "\"${output}\" and \"${errors}\"; expected status ${expected_status} "
                        "and \"${expected_errors}\"")
  endif()
endfunction()

run_installer(1 "./examples/run.sh: this machine has no apt-get: install these (Debian's names) or their equivalents by hand, then run this again: kwo-no-such-package\n"
              "no apt-get")

# A dpkg-query that has every package installed: nothing to do, nothing said.
file(WRITE ${WORK_DIR}/bin/dpkg-query "#!${bash}\nprintf 'install ok installed'\n")
file(CHMOD ${WORK_DIR}/bin/dpkg-query PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
run_installer(0 "" "everything installed")
