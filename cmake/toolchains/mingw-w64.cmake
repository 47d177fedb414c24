# Cross-building for Windows with Debian's MinGW-w64; the including file sets KWO_MINGW_TRIPLET
# and CMAKE_SYSTEM_PROCESSOR. The -posix compilers are named explicitly: the plain names are
# the win32-threads variant, which has no std::mutex, and GoogleTest needs it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${KWO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KWO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KWO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KWO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine, in a Wine prefix of the build folder's own.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  get_filename_component(kwo_wine ${CMAKE_CURRENT_LIST_DIR}/../wine ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${kwo_wine} ${CMAKE_BINARY_DIR}/wineprefix run)
endif()
