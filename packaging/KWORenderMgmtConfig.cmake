# find_package(KWORenderMgmt) gives the imported target KWORenderMgmt::KWORenderMgmt.
include("${CMAKE_CURRENT_LIST_DIR}/KWORenderMgmtTargets.cmake")
