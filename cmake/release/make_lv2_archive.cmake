# Makes the LV2 archive, <ARCHIVE> (vorla-lv2-<version>-linux-<processor>.tar.gz),
# from the bundle folder <BUNDLE> (vorla.lv2): unpacked into ~/.lv2 it gives
# ~/.lv2/vorla.lv2, where LV2 hosts look. Without a built bundle there is no
# archive (and an earlier one is removed, so out/ never offers a stale one).
#
# The same bundle gives the same archive, byte for byte: GNU tar in name order
# with the commit's date (source_date.cmake), owner root, fixed permissions and
# the gnu format (no access or change times), gzip without name and time.
#
# cmake -DBUNDLE=<dir> -DARCHIVE=<file> -DSOURCE_DIR=<dir> -P make_lv2_archive.cmake
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)

if(NOT IS_DIRECTORY "${BUNDLE}")
  file(REMOVE "${ARCHIVE}")
  message(STATUS "no LV2 bundle at ${BUNDLE}: no LV2 archive")
  return()
endif()

vorla_source_date(epoch "${SOURCE_DIR}")
get_filename_component(parent "${BUNDLE}" DIRECTORY)
get_filename_component(bundle "${BUNDLE}" NAME)
get_filename_component(out_dir "${ARCHIVE}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
execute_process(
  COMMAND tar --sort=name --mtime=@${epoch} --owner=0 --group=0 --numeric-owner
              --mode=u=rwX,go=rX --format=gnu -C "${parent}" -cf - "${bundle}"
  COMMAND gzip -9 -n
  OUTPUT_FILE "${ARCHIVE}.part"
  RESULTS_VARIABLE results)
if(NOT results STREQUAL "0;0")
  file(REMOVE "${ARCHIVE}.part")
  message(FATAL_ERROR "tar or gzip failed (${results})")
endif()
file(RENAME "${ARCHIVE}.part" "${ARCHIVE}")
message(STATUS "wrote ${ARCHIVE}")
