# Builds SOURCE_DIR with the release preset, as the README installs it, with GoogleTest and
# TinyXML-2 hidden (the release build needs only what the library and the tool need), installs
# it into WORK_DIR/prefix, checks what was installed, then builds the example host against the
# installed copy twice (CMake package with Ninja, pkg-config) and runs both.
include(${CMAKE_CURRENT_LIST_DIR}/check_host.cmake)

set(prefix ${WORK_DIR}/prefix)
set(release ${WORK_DIR}/release)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} --preset release -B ${release}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_tinyxml2=ON
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
run(${CMAKE_COMMAND} --build ${release})
# Nothing of the tests or the examples was configured, and the build is an optimised one.
file(STRINGS ${release}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type STREQUAL "CMAKE_BUILD_TYPE:STRING=Release" OR EXISTS ${release}/tests
   OR EXISTS ${release}/examples)
  message(FATAL_ERROR "${release} is not a Release build of the library and the tool alone")
endif()
run(${CMAKE_COMMAND} --install ${release} --prefix ${prefix})

set(library ${prefix}/${LIBDIR}/libKWORenderMgmt.so)
foreach(installed
        ${prefix}/${INCLUDEDIR}/KWORenderMgmt.h
        ${prefix}/${INCLUDEDIR}/KWORenderRichText.h
        ${library}
        ${library}.${SOVERSION}
        ${prefix}/${LIBDIR}/cmake/KWORenderMgmt/KWORenderMgmtConfig.cmake
        ${prefix}/${LIBDIR}/cmake/KWORenderMgmt/KWORenderMgmtConfigVersion.cmake
        ${prefix}/${LIBDIR}/pkgconfig/KWORenderMgmt.pc
        ${prefix}/${BINDIR}/kworender
        ${prefix}/${MANDIR}/man1/kworender.1
        ${prefix}/${DATADIR}/bash-completion/completions/kworender)
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
# The development link points at the versioned file hosts load.
file(READ_SYMLINK ${library} link)
if(NOT link STREQUAL "libKWORenderMgmt.so.${SOVERSION}")
  message(FATAL_ERROR "${library} links to ${link}, expected libKWORenderMgmt.so.${SOVERSION}")
endif()
# The installed tool finds the installed library on its own.
run(${prefix}/${BINDIR}/kworender render ${FORM_FILE})

# Through the CMake package.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/consumer -B ${WORK_DIR}/consumer -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
check_host(${WORK_DIR}/consumer/host ${FORM_FILE} ${EXPECTED})

# Through pkg-config.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs KWORenderMgmt
                RESULT_VARIABLE status OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not find KWORenderMgmt in ${prefix}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} ${SOURCE_DIR}/examples/host.c ${flags}
    -o ${WORK_DIR}/host-pkg-config)
check_host(${WORK_DIR}/host-pkg-config ${FORM_FILE} ${EXPECTED} ${prefix}/${LIBDIR})
# Outside the loader's own folders the host finds the library only through LD_LIBRARY_PATH
# (or an rpath, or ldconfig for a system prefix), as the README says. A machine that has
# installed the library into a system prefix and run ldconfig finds that copy instead.
find_program(LDCONFIG ldconfig PATHS /sbin /usr/sbin)
set(known_to_loader "")
if(LDCONFIG)
  execute_process(COMMAND ${LDCONFIG} -p OUTPUT_VARIABLE known_to_loader ERROR_QUIET)
endif()
if(known_to_loader MATCHES "libKWORenderMgmt\\.so\\.${SOVERSION} ")
  message(STATUS "the loader knows an installed libKWORenderMgmt.so.${SOVERSION}: the host "
                 "is not run without LD_LIBRARY_PATH")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
                          ${WORK_DIR}/host-pkg-config ${FORM_FILE}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(status EQUAL 0 OR NOT errors MATCHES "libKWORenderMgmt\\.so\\.${SOVERSION}")
    message(FATAL_ERROR "the pkg-config host ran without LD_LIBRARY_PATH (${status}): ${errors}")
  endif()
endif()
