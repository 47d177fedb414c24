# Runs the .NET example host under Mono: -DMONO= -DHOST= -DFORM_FILE= -DEXPECTED=
include(${CMAKE_CURRENT_LIST_DIR}/../packaging/check_host.cmake)
check_host("${MONO};${HOST}" ${FORM_FILE} ${EXPECTED})
