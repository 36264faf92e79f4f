# Reads the export and import tables of the handler (objdump -p): the four
# entry points are exported, and no imported library is one of the program
# folder's (the shared runtime, the class library, the glossary): the
# handler runs in the shell's process beside none of them.
# -DOBJDUMP=... -DLIBRARY=... -DPROGRAM_FOLDER=...
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()

foreach(name DllGetClassObject DllCanUnloadNow DllRegisterServer DllUnregisterServer)
  if(NOT table MATCHES "\\][ \t]+${name}\n")
    message(SEND_ERROR "${name} is not exported")
  endif()
endforeach()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${table}")
if(NOT imports)
  message(SEND_ERROR "no imports read")
endif()
file(GLOB ours RELATIVE ${PROGRAM_FOLDER} ${PROGRAM_FOLDER}/*.dll)
string(TOLOWER "${ours}" ours)
foreach(line ${imports})
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  message(STATUS "imports ${dll}")
  if(dll IN_LIST ours OR dll MATCHES "^(libstdc|libgcc|libwinpthread|classlib|kemgloss)")
    message(SEND_ERROR "imports ${dll}, a library of the program folder")
  endif()
endforeach()
