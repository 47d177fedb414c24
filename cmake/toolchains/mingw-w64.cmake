# Cross-building for Windows with Debian's MinGW-w64; the including file sets KWO_MINGW_TRIPLET,
# CMAKE_SYSTEM_PROCESSOR and KWO_WINDOWS_CRT (msvcrt or ucrt, the C runtime the DLL and every
# program link). The -posix compilers are named explicitly: the plain names are the
# win32-threads variant, which has no std::mutex, and GoogleTest needs it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${KWO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KWO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KWO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KWO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(KWO_WINDOWS_CRT STREQUAL "ucrt")
  # GCC 12 has no -mcrtdll=: a specs file overrides the compiler's own libgcc link line with
  # msvcrt's import library replaced by ucrtbase's. Only the link changes; the C++ is still
  # compiled with the msvcrt headers, which Debian's prebuilt libstdc++ was built for.
  execute_process(COMMAND ${CMAKE_C_COMPILER} -dumpspecs OUTPUT_VARIABLE kwo_specs
                  RESULT_VARIABLE kwo_status)
  if(NOT kwo_status EQUAL 0 OR NOT kwo_specs MATCHES "\n\\*libgcc:\n([^\n]*-lmsvcrt[^\n]*)\n")
    message(FATAL_ERROR "${CMAKE_C_COMPILER} -dumpspecs gives no libgcc line with -lmsvcrt")
  endif()
  string(REPLACE "-lmsvcrt" "-lucrtbase" kwo_libgcc "${CMAKE_MATCH_1}")
  set(kwo_specs_file ${CMAKE_BINARY_DIR}/ucrtbase.specs)
  file(WRITE ${kwo_specs_file} "*libgcc:\n${kwo_libgcc}\n\n")
  # The flags reach every compile and link, try_compile's too.
  set(CMAKE_C_FLAGS_INIT "-specs=${kwo_specs_file}")
  set(CMAKE_CXX_FLAGS_INIT "-specs=${kwo_specs_file}")
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "AMD64")
    # winpthread calls _setjmp, which the 64-bit UCRT does not export under that name.
    foreach(kind EXE SHARED MODULE)
      set(CMAKE_${kind}_LINKER_FLAGS_INIT "-Wl,--defsym=_setjmp=__intrinsic_setjmpex")
    endforeach()
  endif()
elseif(NOT KWO_WINDOWS_CRT STREQUAL "msvcrt")
  message(FATAL_ERROR "KWO_WINDOWS_CRT is '${KWO_WINDOWS_CRT}', expected msvcrt or ucrt")
endif()

# Test programs run under Wine, in a Wine prefix of the build folder's own.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  get_filename_component(kwo_wine ${CMAKE_CURRENT_LIST_DIR}/../wine ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${kwo_wine} ${CMAKE_BINARY_DIR}/wineprefix run)
  # For the tests of a program's bytes: its output left as it wrote it, CR LF and all.
  set(KWO_BYTE_EXACT_EMULATOR ${kwo_wine} ${CMAKE_BINARY_DIR}/wineprefix exec)
endif()
