# Reads the library's version from the public header, where it is kept alone, into
# KWO_VERSION (MAJOR.MINOR.PATCH) for project(VERSION).
set(kwo_header ${CMAKE_CURRENT_LIST_DIR}/../include/KWORenderMgmt.h)
set(KWO_VERSION "")
foreach(part IN ITEMS MAJOR MINOR PATCH)
  file(STRINGS ${kwo_header} line REGEX "^#define KWO_VERSION_${part} +[0-9]+ *$")
  string(REGEX REPLACE "^#define KWO_VERSION_${part} +([0-9]+) *$" "\\1" number "${line}")
  if(NOT number MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${kwo_header} needs one line #define KWO_VERSION_${part} <number>")
  endif()
  list(APPEND KWO_VERSION ${number})
endforeach()
list(JOIN KWO_VERSION . KWO_VERSION)
# A change of version in the header configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kwo_header})
