# Installs the Python package from the source tree into TARGET with pip, offline and without
# dependencies, as a user without a package index would, and checks that the install left
# the source tree as it was.
#   cmake -DPYTHON=... -DSOURCE=... -DTARGET=... -P install_package.cmake
file(GLOB_RECURSE before LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/python/*)
file(GLOB top_before LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/*)
file(REMOVE_RECURSE ${TARGET})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1
          ${PYTHON} -m pip install --no-index --no-deps --no-cache-dir
          --disable-pip-version-check --quiet --target ${TARGET} ${SOURCE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pip install failed with ${status}")
endif()
file(GLOB_RECURSE after LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/python/*)
file(GLOB top_after LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/*)
list(REMOVE_ITEM after ${before})
list(REMOVE_ITEM top_after ${top_before})
if(after OR top_after)
  message(FATAL_ERROR "pip install left files in the source tree: ${after} ${top_after}")
endif()
file(GLOB libraries ${TARGET}/kworendermgmt/*KWORenderMgmt*)
list(LENGTH libraries count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one library file in the package, found: ${libraries}")
endif()
