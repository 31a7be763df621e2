# Checks every module DLL of a Windows build as the host application sees it:
#  - a 32-bit Windows DLL (PE32, i386);
#  - exports exactly getModuleProperties and makeModule, undecorated, no forwarders;
#  - imports only system DLLs of Windows itself, so it needs no compiler runtime.
# Every expected module must have its DLL, and every DLL in the folder is checked.
#
# cmake -DOBJDUMP=<objdump> -DPLUGIN_DIR=<dir> -DMODULES=<name,name,...> -P check_dlls.cmake
cmake_minimum_required(VERSION 3.20)

set(expected_exports getModuleProperties makeModule)
set(allowed_imports kernel32.dll msvcrt.dll gdi32.dll)

set(problems "")
macro(problem text)
  string(APPEND problems "  ${text}\n")
endmacro()

string(REPLACE "," ";" modules "${MODULES}")
foreach(module IN LISTS modules)
  if(NOT EXISTS "${PLUGIN_DIR}/${module}.dll")
    problem("${module}.dll was not built")
  endif()
endforeach()

file(GLOB dlls "${PLUGIN_DIR}/*.dll")
if(NOT dlls)
  problem("no DLL in ${PLUGIN_DIR}")
endif()

foreach(dll IN LISTS dlls)
  get_filename_component(name "${dll}" NAME)
  execute_process(COMMAND "${OBJDUMP}" -p "${dll}"
                  OUTPUT_VARIABLE dump ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    problem("${name}: objdump failed: ${error}")
    continue()
  endif()

  if(NOT dump MATCHES "file format pei-i386" OR NOT dump MATCHES "Magic[\t ]+010b")
    problem("${name}: not a 32-bit (PE32, i386) image")
  endif()
  if(NOT dump MATCHES "\n[\t ]+DLL\n")
    problem("${name}: not marked as a DLL")
  endif()

  # Exported names: the lines of the name pointer table up to the next blank line.
  set(exports "")
  string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
  if(start GREATER_EQUAL 0)
    string(SUBSTRING "${dump}" ${start} -1 table)
    string(FIND "${table}" "\n\n" end)
    string(SUBSTRING "${table}" 0 ${end} table)
    string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
    foreach(entry IN LISTS entries)
      string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" export "${entry}")
      list(APPEND exports "${export}")
    endforeach()
  endif()
  list(SORT exports)
  if(NOT exports STREQUAL expected_exports)
    string(REPLACE ";" ", " shown "${exports}")
    problem("${name}: exports [${shown}], expected exactly getModuleProperties and makeModule")
  endif()
  if(dump MATCHES "Forwarder RVA")
    problem("${name}: an export is forwarded to another DLL")
  endif()

  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" import "${import}")
    string(TOLOWER "${import}" lower)
    if(NOT lower IN_LIST allowed_imports)
      problem("${name}: imports ${import}, which Windows does not provide")
    endif()
  endforeach()
  if(NOT imports)
    problem("${name}: no import table found")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "module DLL check failed:\n${problems}")
endif()
list(LENGTH dlls count)
message(STATUS "${count} module DLL(s) checked: 32-bit, two cdecl exports, system imports only")
