# CLI11 for a cross build (CLI11_DIR points here). The library is header-only, so the build
# machine's copy of its headers serves; they are linked into an include folder of their own,
# as the build machine's include folder holds headers of its C library too.
set(kwo_cli11_headers /usr/include/CLI)
if(NOT EXISTS ${kwo_cli11_headers}/CLI.hpp)
  set(CLI11_FOUND FALSE)
  set(CLI11_NOT_FOUND_MESSAGE "no CLI11 headers in ${kwo_cli11_headers} (Debian: libcli11-dev)")
  return()
endif()
set(kwo_cli11_include ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${kwo_cli11_include})
file(CREATE_LINK ${kwo_cli11_headers} ${kwo_cli11_include}/CLI SYMBOLIC)
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${kwo_cli11_include})
endif()
