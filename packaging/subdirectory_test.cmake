# Configures packaging/subdirectory in WORK_DIR with the compilers and flags of this build,
# builds it, checks that only the library and the host were set up (no tool, no tests, no
# install rules), and runs the host on FORM_FILE against EXPECTED.
include(${CMAKE_CURRENT_LIST_DIR}/check_host.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/subdirectory -B ${WORK_DIR} -G ${GENERATOR}
    -DKWO_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")

foreach(option KWO_BUILD_TESTS KWO_BUILD_TOOLS KWO_BUILD_EXAMPLES KWO_BUILD_DOTNET KWO_INSTALL)
  file(STRINGS ${WORK_DIR}/CMakeCache.txt value REGEX "^${option}:BOOL=")
  if(NOT value STREQUAL "${option}:BOOL=OFF")
    message(FATAL_ERROR "a subproject's ${option} is not off by default: ${value}")
  endif()
endforeach()
file(GLOB_RECURSE install_scripts ${WORK_DIR}/KWORenderMgmt/cmake_install.cmake)
foreach(script IN LISTS install_scripts)
  file(STRINGS ${script} installs REGEX "file\\(INSTALL")
  if(installs)
    message(FATAL_ERROR "the subproject installs files: ${script}")
  endif()
endforeach()

run(${CMAKE_COMMAND} --build ${WORK_DIR})
if(EXISTS ${WORK_DIR}/KWORenderMgmt/tools)
  message(FATAL_ERROR "the subproject set up the kworender tool")
endif()
check_host(${WORK_DIR}/host ${FORM_FILE} ${EXPECTED})
