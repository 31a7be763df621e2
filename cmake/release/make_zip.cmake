# Makes the Windows package, <OUT_DIR>/vorla-modules-<VERSION>-win32.zip:
#
#   vorla-modules-<VERSION>-win32/
#     <module>.dll ...   the module DLLs as built
#     README.txt         for host users (CRLF line ends)
#     LICENSE.txt        the licence (CRLF line ends)
#     modules.html       the modules' documentation, pictures embedded
#     SHA256SUMS         checksums of the DLLs, for sha256sum -c
#
# The same inputs give the same zip, byte for byte: the files are staged with
# fixed permissions and the date of the commit (source_date.cmake), and written
# by Info-ZIP's zip in name order with -X (no extra fields: no access or change
# times, owners or local clock) under TZ=UTC (the entries' DOS dates are local
# times). CPack's ZIP generator cannot promise this: it records each file's
# access and change times.
#
# cmake -DVERSION=<x.y.z> -DPLUGIN_DIR=<dir> -DMODULES=<name,name,...> -DHTML=<modules.html>
#       -DREADME=<README.txt> -DLICENSE=<LICENSE> -DSOURCE_DIR=<dir> -DSTAGE_DIR=<dir>
#       -DOUT_DIR=<dir> -DZIP=<zip> -P make_zip.cmake
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)

set(name vorla-modules-${VERSION}-win32)
set(archive "${OUT_DIR}/${name}.zip")
set(root "${STAGE_DIR}/${name}")

if(NOT EXISTS "${HTML}")
  message(FATAL_ERROR "no modules page at ${HTML}: build the native preset first "
                      "(it draws the pictures and converts docs/modules.md)")
endif()

file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${root}")

# Text files open in Notepad of any Windows version with CRLF line ends.
function(copy_with_crlf from to)
  file(READ "${from}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${to}" "${text}")
endfunction()

string(REPLACE "," ";" modules "${MODULES}")
list(SORT modules)
set(files "")
set(sums "")
foreach(module IN LISTS modules)
  set(dll "${PLUGIN_DIR}/${module}.dll")
  if(NOT EXISTS "${dll}")
    message(FATAL_ERROR "${module}.dll was not built (${dll})")
  endif()
  file(COPY_FILE "${dll}" "${root}/${module}.dll")
  file(SHA256 "${dll}" sum)
  string(APPEND sums "${sum}  ${module}.dll\n")
  list(APPEND files ${module}.dll)
endforeach()
file(WRITE "${root}/SHA256SUMS" "${sums}")
copy_with_crlf("${README}" "${root}/README.txt")
copy_with_crlf("${LICENSE}" "${root}/LICENSE.txt")
file(COPY_FILE "${HTML}" "${root}/modules.html")
list(APPEND files LICENSE.txt README.txt SHA256SUMS modules.html)
list(SORT files)

vorla_source_date(epoch "${SOURCE_DIR}")
vorla_stamp_files(${epoch} "${root}" ${files})

set(entries "")
foreach(file IN LISTS files)
  list(APPEND entries "${name}/${file}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                        "${ZIP}" -X -D -q -9 "${name}.zip" ${entries}
                WORKING_DIRECTORY "${STAGE_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zip failed (${result})")
endif()
file(MAKE_DIRECTORY "${OUT_DIR}")
file(COPY_FILE "${STAGE_DIR}/${name}.zip" "${archive}")
message(STATUS "wrote ${archive}")
