# 32-bit Windows, built with MinGW-w64 and linked against the Universal CRT (ucrtbase.dll).
set(KWO_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(KWO_WINDOWS_CRT ucrt)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
