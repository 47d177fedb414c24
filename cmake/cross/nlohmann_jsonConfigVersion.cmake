# The version of the build machine's nlohmann/json headers, as their own package states it.
include(/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
