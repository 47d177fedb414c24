# Compiles and runs the host guide's C# example as a program of its own: -DGUIDE= -DWORK_DIR=
# -DMCS= -DMONO= -DASSEMBLY_DIR= (the assembly and the library beside it) -DFORM_FILE=
# -DEXPECTED=. The example writes form.txt where it runs, which must be EXPECTED.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../packaging/check_host.cmake)

file(READ ${GUIDE} guide)
set(marker "<!-- csharp example: host -->\n```csharp\n")
string(FIND "${guide}" "${marker}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${GUIDE} has no C# example marked <!-- csharp example: host -->")
endif()
string(LENGTH "${marker}" marker_length)
math(EXPR start "${start} + ${marker_length}")
string(SUBSTRING "${guide}" ${start} -1 guide)
string(FIND "${guide}" "\n```\n" end)
string(SUBSTRING "${guide}" 0 ${end} code)

# Its using directives stay at the top; its statements become Main's body.
set(usings "")
set(body "${code}")
while(body MATCHES "^(using [A-Za-z.]+;\n)")
  string(APPEND usings "${CMAKE_MATCH_1}")
  string(LENGTH "${CMAKE_MATCH_1}" length)
  string(SUBSTRING "${body}" ${length} -1 body)
endwhile()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/GuideExample.cs
     "${usings}static class GuideExample\n{\nstatic void Main()\n{\n${body}\n}\n}\n")
run(${MCS} -sdk:4.7.2 -nologo -warnaserror+ -out:${WORK_DIR}/GuideExample.exe
    -r:${ASSEMBLY_DIR}/KWORenderMgmt.Net.dll ${WORK_DIR}/GuideExample.cs)
file(COPY ${ASSEMBLY_DIR}/KWORenderMgmt.Net.dll ${ASSEMBLY_DIR}/libKWORenderMgmt.so ${FORM_FILE}
     DESTINATION ${WORK_DIR})
run(${CMAKE_COMMAND} -E chdir ${WORK_DIR} ${MONO} GuideExample.exe)
file(READ ${WORK_DIR}/form.txt written)
file(READ ${EXPECTED} expected)
if(NOT written STREQUAL expected)
  message(FATAL_ERROR "the guide's C# example wrote a document that differs from ${EXPECTED}:\n${written}")
endif()
