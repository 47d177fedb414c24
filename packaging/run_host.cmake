# Runs the example host built in this tree: -DPROGRAM= -DFORM_FILE= -DEXPECTED=
include(${CMAKE_CURRENT_LIST_DIR}/check_host.cmake)
check_host(${PROGRAM} ${FORM_FILE} ${EXPECTED})
