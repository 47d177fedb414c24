# Checks the Windows release ZIP and its debug ZIP beside it (NAME-debug.zip): -DPACKAGE=
# -DWORK_DIR= -DSOURCE_DIR= -DMSVCRT_BUILD= -DUCRT_BUILD= (the two builds packed, whose
# compilers and flags build the hosts here) -DWINE_PREFIX= (where cmake/wine runs them).
# - The ZIP holds exactly the expected files in msvcrt/ and ucrt/ under one top-level
#   folder, is at most 6 MB, its README.txt has CR LF line ends and no binary in it has
#   debug sections.
# - The debug ZIP holds a NAME.debug for each binary, under the same top-level folder; once
#   unpacked over the ZIP, each binary's debug link finds its file there.
# - In each folder a C host compiled for that runtime (the UCRT one with the UCRT headers)
#   and linked by README.txt's MinGW-w64 command for the folder, from the top-level folder,
#   writes exactly the expected document onto its own file and binary standard output, run
#   under Wine from the folder.
get_filename_component(PACKAGE ${PACKAGE} ABSOLUTE)
get_filename_component(WINE_PREFIX ${WINE_PREFIX} ABSOLUTE)
string(REGEX REPLACE "\\.zip$" "-debug.zip" DEBUG_PACKAGE ${PACKAGE})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(failures "")
function(fail message)
  set(failures "${failures}\n  ${message}" PARENT_SCOPE)
endfunction()

function(extract package)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot extract ${package}")
  endif()
endfunction()

# The value of a cache entry of a build.
function(read_cache build name variable)
  file(STRINGS ${build}/CMakeCache.txt line REGEX "^${name}:[A-Z]+=")
  string(REGEX MATCH "^[^=]*=(.*)" line "${line}")
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

extract(${PACKAGE})
get_filename_component(root ${PACKAGE} NAME_WLE)
file(GLOB top_level RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
if(NOT top_level STREQUAL root)
  message(FATAL_ERROR "${PACKAGE} unpacks into ${top_level}, expected the one folder ${root}")
endif()
set(root ${WORK_DIR}/${root})

set(expected "")
set(binaries "")
foreach(crt msvcrt ucrt)
  string(TOUPPER ${crt} upper)
  set(build ${${upper}_BUILD})
  list(APPEND expected ${crt}/KWORenderMgmt.h ${crt}/KWORenderRichText.h ${crt}/KWORenderMgmt.lib
                       ${crt}/README.txt
                       ${crt}/libKWORenderMgmt.dll.a)
  list(APPEND binaries ${crt}/KWORenderMgmt.dll)
  read_cache(${build} KWO_BUILD_TOOLS tools)
  if(tools)
    list(APPEND binaries ${crt}/kworender.exe)
  endif()
endforeach()
list(APPEND expected ${binaries})
file(GLOB_RECURSE packed LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
list(SORT packed)
list(SORT expected)
if(NOT packed STREQUAL expected)
  message(FATAL_ERROR "${PACKAGE} holds other files\n  packed:   ${packed}\n  expected: ${expected}")
endif()

set(size_limit 6000000)
file(SIZE ${PACKAGE} size)
if(size GREATER size_limit)
  fail("${PACKAGE} has ${size} bytes, more than ${size_limit}")
endif()

foreach(crt msvcrt ucrt)
  # Read as bytes: file(READ) as text drops carriage returns.
  file(READ ${root}/${crt}/README.txt readme HEX)
  string(REGEX REPLACE "(..)" "\\1;" bytes "${readme}")
  string(REPLACE "0d;0a;" "" without_crlf "${bytes}")
  if(bytes STREQUAL without_crlf OR without_crlf MATCHES "(^|;)(0d|0a);")
    fail("${crt}/README.txt does not end every line with CR LF")
  endif()
endforeach()

read_cache(${MSVCRT_BUILD} CMAKE_OBJDUMP objdump)
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${objdump} -h ${root}/${binary} OUTPUT_VARIABLE sections
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${objdump} -h ${root}/${binary} failed")
  endif()
  if(sections MATCHES " (\\.debug_[a-z_]+) ")
    fail("${binary} has debug sections (${CMAKE_MATCH_1})")
  endif()
endforeach()

# The debug ZIP over the release one, as a user unpacks it.
if(NOT EXISTS ${DEBUG_PACKAGE})
  fail("there is no debug ZIP ${DEBUG_PACKAGE}")
else()
  extract(${DEBUG_PACKAGE})
  file(GLOB_RECURSE unpacked LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  list(REMOVE_ITEM unpacked ${packed})
  list(TRANSFORM binaries APPEND .debug OUTPUT_VARIABLE expected_debug)
  list(SORT unpacked)
  list(SORT expected_debug)
  if(NOT unpacked STREQUAL expected_debug)
    fail("${DEBUG_PACKAGE} holds ${unpacked}, expected ${expected_debug}")
  endif()
  # objdump follows a binary's .gnu_debuglink to a file whose checksum matches and says where
  # it loaded each section from.
  foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${objdump} --dwarf=aranges ${root}/${binary}
                    OUTPUT_VARIABLE ranges ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(FIND "${ranges}" "(loaded from ${root}/${binary}.debug)" found)
    if(NOT status EQUAL 0 OR found EQUAL -1)
      fail("${binary}'s debug link does not lead to ${binary}.debug: ${errors}")
    endif()
  endforeach()
endif()
if(failures)
  message(FATAL_ERROR "${PACKAGE}:${failures}")
endif()
message(STATUS "${PACKAGE}: ${size} bytes; no debug sections, which ${DEBUG_PACKAGE} holds")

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
  # README.txt's link command for the folder, "gcc host.c ARGUMENTS", run as it stands with
  # the test's host in place of host.c.
  file(STRINGS ${root}/${crt}/README.txt command REGEX "^  gcc host\\.c [^ ]+ -L${crt} ")
  if(NOT command MATCHES "^  gcc host\\.c (-I${crt} -L${crt} -lKWORenderMgmt) ")
    message(FATAL_ERROR "${crt}/README.txt shows no MinGW-w64 link command for ${crt}/: ${command}")
  endif()
  set(link_command "${CMAKE_MATCH_1}")
  separate_arguments(arguments UNIX_COMMAND "${link_command}")
  execute_process(COMMAND ${compiler} ${flags} -std=c11 -Wall -Wextra -Werror -I${hosts}
                          ${hosts}/import_host.c ${hosts}/sample_document.c ${arguments}
                          -o ${crt}/kwo_import_host.exe
                  WORKING_DIRECTORY ${root} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the host does not build with ${link_command}:\n${out}")
  endif()
  run(${CMAKE_COMMAND} -DHOST=${root}/${crt}/kwo_import_host.exe
      -DEXPECTED=${SOURCE_DIR}/tests/data/c_host_expected.txt -DWORK_DIR=${WORK_DIR}/${crt}-run
      "-DLAUNCHER=${SOURCE_DIR}/cmake/wine|${WINE_PREFIX}|exec"
      -P ${hosts}/run_import_host.cmake)
  message(STATUS "${crt}/: a host linked with ${link_command} writes the expected document")
endforeach()
message(STATUS "${PACKAGE} holds ${expected}")
