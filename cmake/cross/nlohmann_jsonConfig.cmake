# nlohmann/json for a cross build (nlohmann_json_DIR points here). The library is header-only,
# so the build machine's copy of its headers serves; they are linked into an include folder
# of their own, as the build machine's include folder holds headers of its C library too.
set(kwo_nlohmann_json_headers /usr/include/nlohmann)
if(NOT EXISTS ${kwo_nlohmann_json_headers}/json.hpp)
  set(nlohmann_json_FOUND FALSE)
  set(nlohmann_json_NOT_FOUND_MESSAGE
      "no nlohmann/json headers in ${kwo_nlohmann_json_headers} (Debian: nlohmann-json3-dev)")
  return()
endif()
set(kwo_nlohmann_json_include ${CMAKE_BINARY_DIR}/nlohmann-json-include)
file(MAKE_DIRECTORY ${kwo_nlohmann_json_include})
file(CREATE_LINK ${kwo_nlohmann_json_headers} ${kwo_nlohmann_json_include}/nlohmann SYMBOLIC)
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES ${kwo_nlohmann_json_include})
endif()
