# The version of the build machine's CLI11 headers, as their own package states it.
include(/usr/share/cmake/CLI11/CLI11ConfigVersion.cmake)
