# Installs BUILD_DIR into WORK_DIR/prefix, checks what was installed, then builds the example
# host against the installed copy twice (CMake package, pkg-config) and runs both.
include(${CMAKE_CURRENT_LIST_DIR}/check_host.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(library ${prefix}/${LIBDIR}/libKWORenderMgmt.so)
foreach(installed
        ${prefix}/${INCLUDEDIR}/KWORenderMgmt.h
        ${prefix}/${INCLUDEDIR}/KWORenderRichText.h
        ${library}
        ${library}.${SOVERSION}
        ${prefix}/${LIBDIR}/cmake/KWORenderMgmt/KWORenderMgmtConfig.cmake
        ${prefix}/${LIBDIR}/cmake/KWORenderMgmt/KWORenderMgmtConfigVersion.cmake
        ${prefix}/${LIBDIR}/pkgconfig/KWORenderMgmt.pc
        ${prefix}/${BINDIR}/kworender)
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
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/consumer -B ${WORK_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${C_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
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
separate_arguments(compile_flags UNIX_COMMAND "${C_FLAGS} ${LINKER_FLAGS}")
run(${C_COMPILER} ${compile_flags} ${SOURCE_DIR}/examples/host.c ${flags}
    -o ${WORK_DIR}/host-pkg-config)
check_host(${WORK_DIR}/host-pkg-config ${FORM_FILE} ${EXPECTED} ${prefix}/${LIBDIR})
