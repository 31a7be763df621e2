# Checks the LV2 archive (out/vorla-lv2-<version>-linux-<processor>.tar.gz) as an
# LV2 user meets it, once the build makes an LV2 bundle (without one there is
# nothing to check, and the check says so and is skipped):
#  - unpacked with tar into an empty folder it gives exactly the folder vorla.lv2,
#    file for file the bundle this build's tests ran;
#  - packing the same bundle again gives the same bytes (reproducible);
#  - lv2ls, with LV2_PATH at that folder as if it were ~/.lv2, lists the same
#    plug-ins as for the built bundle, every one urn:vorla:lv2:<module> or
#    urn:vorla:lv2:<module>-<voice>, and
#    lv2info describes each from the unpacked bundle.
#
# cmake -DBUNDLE=<build/lv2/vorla.lv2> -DARCHIVE=<archive> -DSOURCE_DIR=<dir> -DWORK_DIR=<dir>
#       -DLV2LS=<lv2ls> -DLV2INFO=<lv2info> -P check_lv2_archive.cmake
cmake_minimum_required(VERSION 3.21)

if(NOT IS_DIRECTORY "${BUNDLE}")
  message(STATUS "no LV2 bundle built at ${BUNDLE}: no LV2 archive to check")
  return()
endif()
if(NOT EXISTS "${ARCHIVE}")
  message(FATAL_ERROR "no LV2 archive at ${ARCHIVE}: cmake --build --preset native --target release_lv2 "
                      "makes it (scripts/build.sh and scripts/test.sh do)")
endif()
if(NOT LV2LS OR NOT LV2INFO)
  message(FATAL_ERROR "lv2ls and lv2info not found (scripts/install-deps.sh native installs lilv-utils)")
endif()

set(problems "")
macro(problem text)
  string(APPEND problems "  ${text}\n")
endmacro()

set(home "${WORK_DIR}/lv2-home")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${home}")
execute_process(COMMAND tar -xzf "${ARCHIVE}" -C "${home}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tar could not unpack ${ARCHIVE} (${result})")
endif()
get_filename_component(bundle_name "${BUNDLE}" NAME)
file(GLOB top RELATIVE "${home}" "${home}/*")
if(NOT top STREQUAL bundle_name)
  message(FATAL_ERROR "${ARCHIVE} unpacks into [${top}], expected just ${bundle_name}")
endif()

# The bundle the tests ran, file for file.
file(GLOB_RECURSE packed LIST_DIRECTORIES false RELATIVE "${home}/${bundle_name}" "${home}/${bundle_name}/*")
file(GLOB_RECURSE built LIST_DIRECTORIES false RELATIVE "${BUNDLE}" "${BUNDLE}/*")
list(SORT packed)
list(SORT built)
if(NOT packed STREQUAL built)
  problem("the archive holds [${packed}], the built bundle [${built}] (an old archive? rebuild release_lv2)")
else()
  foreach(file IN LISTS built)
    file(SHA256 "${BUNDLE}/${file}" a)
    file(SHA256 "${home}/${bundle_name}/${file}" b)
    if(NOT a STREQUAL b)
      problem("${file} differs from the built bundle's (an old archive? rebuild release_lv2)")
    endif()
  endforeach()
endif()

set(ARCHIVE_AGAIN "${WORK_DIR}/again.tar.gz")
execute_process(COMMAND ${CMAKE_COMMAND} -DBUNDLE=${BUNDLE} -DARCHIVE=${ARCHIVE_AGAIN} -DSOURCE_DIR=${SOURCE_DIR}
                        -P ${SOURCE_DIR}/cmake/release/make_lv2_archive.cmake
                RESULT_VARIABLE result OUTPUT_QUIET)
file(SHA256 "${ARCHIVE}" first)
file(SHA256 "${ARCHIVE_AGAIN}" second)
if(NOT result EQUAL 0 OR NOT first STREQUAL second)
  problem("packing the same bundle again gave other bytes (an old archive, or packing is not reproducible)")
endif()

# What an LV2 host finds with the archive unpacked into its folder.
get_filename_component(built_home "${BUNDLE}" DIRECTORY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LV2_PATH=${home} ${LV2LS}
                OUTPUT_VARIABLE listed RESULT_VARIABLE result)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LV2_PATH=${built_home} ${LV2LS}
                OUTPUT_VARIABLE listed_built)
string(REGEX MATCHALL "[^\n]+" uris "${listed}")
string(REGEX MATCHALL "[^\n]+" uris_built "${listed_built}")
if(NOT result EQUAL 0 OR NOT uris)
  problem("lv2ls lists no plug-in of the unpacked bundle")
elseif(NOT uris STREQUAL uris_built)
  problem("lv2ls lists [${uris}] from the archive, [${uris_built}] from the built bundle")
endif()
foreach(uri IN LISTS uris)
  if(NOT uri MATCHES "^urn:vorla:lv2:[a-z]+(-[a-z]+)?$")
    problem("lv2ls lists ${uri}, not a plug-in of this project")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LV2_PATH=${home} ${LV2INFO} ${uri}
                  OUTPUT_VARIABLE info ERROR_VARIABLE info RESULT_VARIABLE result)
  string(FIND "${info}" "${home}/${bundle_name}" at)
  if(NOT result EQUAL 0 OR at LESS 0)
    problem("lv2info ${uri} does not describe it from the unpacked bundle:\n${info}")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "LV2 archive check failed (${ARCHIVE}):\n${problems}")
endif()
list(LENGTH uris count)
message(STATUS "${ARCHIVE}: the built bundle, reproducible, ${count} plug-in(s) found by lv2ls and lv2info")
