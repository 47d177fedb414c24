# 64-bit Windows, built with MinGW-w64 and linked against msvcrt.dll.
set(KWO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KWO_WINDOWS_CRT msvcrt)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
