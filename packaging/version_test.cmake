# Checks that every place a built version shows agrees with the header's KWO_VERSION_STRING,
# as printed by KWORENDER --version: the package version file CONFIG_VERSION, the pkg-config
# file PC_FILE, the upstream part of the newest version in the Debian changelog
# DEBIAN_CHANGELOG and, where given, the versioned name of the shared library LIBRARY_FILE.
execute_process(COMMAND ${KWORENDER} --version RESULT_VARIABLE status
                OUTPUT_VARIABLE printed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT printed MATCHES "^kworender ([0-9]+\\.[0-9]+\\.[0-9]+)$")
  message(FATAL_ERROR "kworender --version printed '${printed}' (status ${status})")
endif()
set(version ${CMAKE_MATCH_1})

set(PACKAGE_FIND_VERSION ${version})
include(${CONFIG_VERSION})
if(NOT PACKAGE_VERSION STREQUAL version)
  message(FATAL_ERROR "kworender is ${version}, the CMake package ${PACKAGE_VERSION}")
endif()

file(STRINGS ${PC_FILE} pc_version REGEX "^Version: ")
if(NOT pc_version STREQUAL "Version: ${version}")
  message(FATAL_ERROR "kworender is ${version}, ${PC_FILE} says '${pc_version}'")
endif()

# "kworendermgmt (1.0.0-1) unstable; urgency=medium": the version without its Debian revision.
file(STRINGS ${DEBIAN_CHANGELOG} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^kworendermgmt \\(([^)]+)-[^-)]+\\) "
   OR NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "kworender is ${version}, ${DEBIAN_CHANGELOG} begins '${newest}'")
endif()

if(DEFINED LIBRARY_FILE)
  get_filename_component(library_name ${LIBRARY_FILE} NAME)
  string(REPLACE "." "\\." version_pattern ${version})
  if(NOT library_name MATCHES "\\.${version_pattern}$")
    message(FATAL_ERROR "kworender is ${version}, the library is ${library_name}")
  endif()
endif()
