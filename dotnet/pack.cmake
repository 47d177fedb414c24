# Packs the NuGet package: -DSTAGE= (a folder made anew) -DOUTPUT= (the .nupkg) -DNUSPEC=
# -DNUGET= (Debian's nuget, or empty: the zip is then written here) -DASSEMBLY= (beside its
# .xml) -DLINUX_LIBRARY= -DSTRIP= -DWIN_x64_DLL= -DWIN_x86_DLL= (each may be empty).
file(REMOVE_RECURSE ${STAGE})
string(REGEX REPLACE "\\.dll$" ".xml" documentation ${ASSEMBLY})
file(COPY ${ASSEMBLY} ${documentation} DESTINATION ${STAGE}/lib/net472)
set(native ${STAGE}/runtimes/linux-x64/native)
file(MAKE_DIRECTORY ${native})
# The library's own debug information stays in the build: the package ships what hosts load.
if(STRIP)
  execute_process(COMMAND ${STRIP} --strip-debug -o ${native}/libKWORenderMgmt.so ${LINUX_LIBRARY}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${STRIP} failed on ${LINUX_LIBRARY}")
  endif()
else()
  file(COPY_FILE ${LINUX_LIBRARY} ${native}/libKWORenderMgmt.so)
endif()
foreach(arch IN ITEMS x64 x86)
  if(WIN_${arch}_DLL)
    file(MAKE_DIRECTORY ${STAGE}/runtimes/win-${arch}/native)
    file(COPY_FILE ${WIN_${arch}_DLL} ${STAGE}/runtimes/win-${arch}/native/KWORenderMgmt.dll)
  endif()
endforeach()

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(REMOVE ${OUTPUT})
if(NUGET)
  # nuget keeps its settings under HOME: a folder of the build's own.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${STAGE}.home
                          ${NUGET} pack ${NUSPEC} -BasePath ${STAGE} -OutputDirectory ${output_dir}
                          -NoPackageAnalysis -NonInteractive
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(REMOVE_RECURSE ${STAGE}.home)
  if(NOT status EQUAL 0 OR NOT EXISTS ${OUTPUT})
    message(FATAL_ERROR "nuget pack failed with ${status}:\n${out}")
  endif()
else()
  # The package's own files, as nuget writes them: the manifest at the top and the content
  # types of the Open Packaging Conventions.
  file(COPY_FILE ${NUSPEC} ${STAGE}/KWORenderMgmt.nuspec)
  file(WRITE "${STAGE}/[Content_Types].xml"
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"nuspec\" ContentType=\"application/octet\" />"
       "<Default Extension=\"dll\" ContentType=\"application/octet\" />"
       "<Default Extension=\"so\" ContentType=\"application/octet\" />"
       "<Default Extension=\"xml\" ContentType=\"application/octet\" /></Types>\n")
  file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip ${files}
                  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot write ${OUTPUT}")
  endif()
endif()
