# Checks the NuGet package as a user gets it: -DPACKAGE= -DWORK_DIR= -DMCS= -DMONO=
# -DHOST_SOURCE= -DFORM_FILE= -DEXPECTED= -DVERSION_HEADER= -DWIN_x64_DLL= -DWIN_x86_DLL=.
# Unpacked into a fresh folder, it holds the files it must, in the version of the header; the
# example host built against its assembly alone, beside the Linux library, writes the document.
include(${CMAKE_CURRENT_LIST_DIR}/../packaging/check_host.cmake)

file(STRINGS ${VERSION_HEADER} version_line REGEX "^#define KWO_VERSION_STRING ")
string(REGEX REPLACE "^#define KWO_VERSION_STRING \"(.*)\"$" "\\1" version "${version_line}")
get_filename_component(package_name ${PACKAGE} NAME)
if(NOT package_name STREQUAL "KWORenderMgmt.${version}.nupkg")
  message(FATAL_ERROR "the package is ${package_name}, not KWORenderMgmt.${version}.nupkg")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
set(unpacked ${WORK_DIR}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
run(${CMAKE_COMMAND} -E chdir ${unpacked} ${CMAKE_COMMAND} -E tar xf ${PACKAGE})

file(READ ${unpacked}/KWORenderMgmt.nuspec nuspec)
if(NOT nuspec MATCHES "<id>KWORenderMgmt</id>" OR NOT nuspec MATCHES "<version>${version}</version>")
  message(FATAL_ERROR "the manifest names another package or version:\n${nuspec}")
endif()
set(required lib/net472/KWORenderMgmt.Net.dll lib/net472/KWORenderMgmt.Net.xml
             runtimes/linux-x64/native/libKWORenderMgmt.so)
foreach(arch IN ITEMS x64 x86)
  if(WIN_${arch}_DLL)
    set(packed ${unpacked}/runtimes/win-${arch}/native/KWORenderMgmt.dll)
    file(SHA256 ${WIN_${arch}_DLL} built)
    file(SHA256 ${packed} shipped)
    if(NOT built STREQUAL shipped)
      message(FATAL_ERROR "runtimes/win-${arch}/native/KWORenderMgmt.dll is not ${WIN_${arch}_DLL}")
    endif()
  endif()
endforeach()
foreach(file IN LISTS required)
  if(NOT EXISTS ${unpacked}/${file})
    message(FATAL_ERROR "the package lacks ${file}")
  endif()
endforeach()
file(READ ${unpacked}/lib/net472/KWORenderMgmt.Net.xml documentation)
if(NOT documentation MATCHES "<member name=\"T:KWORenderMgmt.Document\">")
  message(FATAL_ERROR "the XML documentation does not describe Document")
endif()

# The host, built against the package's assembly and nothing else of this build.
set(app ${WORK_DIR}/app)
file(MAKE_DIRECTORY ${app})
run(${MCS} -sdk:4.7.2 -nologo -out:${app}/Host.exe -r:${unpacked}/lib/net472/KWORenderMgmt.Net.dll
    ${HOST_SOURCE})
file(COPY ${unpacked}/lib/net472/KWORenderMgmt.Net.dll ${unpacked}/runtimes/linux-x64/native/libKWORenderMgmt.so
     DESTINATION ${app})
check_host("${MONO};${app}/Host.exe" ${FORM_FILE} ${EXPECTED})
