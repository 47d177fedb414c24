# Checks the Windows release ZIP: -DPACKAGE= -DWORK_DIR= -DSOURCE_DIR= -DMSVCRT_BUILD=
# -DUCRT_BUILD= (the two builds packed, whose compilers and flags build the hosts here)
# -DWINE_PREFIX= (where cmake/wine runs them).
# The ZIP must hold exactly the expected files in msvcrt/ and ucrt/, and in each folder a C
# host compiled for that runtime (the UCRT one with the UCRT headers) and linked against the
# folder's MinGW import library must write exactly the expected document onto its own file
# and binary standard output, run under Wine from the folder.
get_filename_component(PACKAGE ${PACKAGE} ABSOLUTE)
get_filename_component(WINE_PREFIX ${WINE_PREFIX} ABSOLUTE)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${PACKAGE} WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot extract ${PACKAGE}")
endif()
get_filename_component(root ${PACKAGE} NAME_WLE)
set(root ${WORK_DIR}/${root})

# The value of a cache entry of a build.
function(read_cache build name variable)
  file(STRINGS ${build}/CMakeCache.txt line REGEX "^${name}:[A-Z]+=")
  string(REGEX MATCH "^[^=]*=(.*)" line "${line}")
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

set(expected "")
foreach(crt msvcrt ucrt)
  string(TOUPPER ${crt} upper)
  set(build ${${upper}_BUILD})
  list(APPEND expected ${crt}/KWORenderMgmt.dll ${crt}/KWORenderMgmt.h ${crt}/KWORenderMgmt.lib
                       ${crt}/KWORenderRichText.h
                       ${crt}/README.txt ${crt}/libKWORenderMgmt.dll.a)
  read_cache(${build} KWO_BUILD_TOOLS tools)
  if(tools)
    list(APPEND expected ${crt}/kworender.exe)
  endif()
endforeach()
file(GLOB_RECURSE packed LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
list(SORT packed)
list(SORT expected)
if(NOT packed STREQUAL expected)
  message(FATAL_ERROR "${PACKAGE} holds other files\n  packed:   ${packed}\n  expected: ${expected}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../check_host.cmake) # run()

set(hosts ${SOURCE_DIR}/tests/c_host)
foreach(crt msvcrt ucrt)
  string(TOUPPER ${crt} upper)
  set(build ${${upper}_BUILD})
  # The toolchain file names the compiler, so it is in the build's compiler record, not the cache.
  file(GLOB compiler_record ${build}/CMakeFiles/*/CMakeCCompiler.cmake)
  include(${compiler_record})
  set(compiler ${CMAKE_C_COMPILER})
  read_cache(${build} CMAKE_C_FLAGS c_flags)
  read_cache(${build} CMAKE_EXE_LINKER_FLAGS linker_flags)
  separate_arguments(flags UNIX_COMMAND "${c_flags} ${linker_flags}")
  if(crt STREQUAL "ucrt")
    list(APPEND flags -D_UCRT)
  endif()
  set(folder ${root}/${crt})
  run(${compiler} ${flags} -std=c11 -Wall -Wextra -Werror -I${folder} -I${hosts}
      ${hosts}/import_host.c ${hosts}/sample_document.c ${folder}/libKWORenderMgmt.dll.a
      -o ${folder}/kwo_import_host.exe)
  run(${CMAKE_COMMAND} -DHOST=${folder}/kwo_import_host.exe
      -DEXPECTED=${SOURCE_DIR}/tests/data/c_host_expected.txt -DWORK_DIR=${WORK_DIR}/${crt}-run
      "-DLAUNCHER=${SOURCE_DIR}/cmake/wine|${WINE_PREFIX}|exec"
      -P ${hosts}/run_import_host.cmake)
  message(STATUS "${crt}/: a host linked with libKWORenderMgmt.dll.a writes the expected document")
endforeach()
message(STATUS "${PACKAGE} holds ${expected}")
