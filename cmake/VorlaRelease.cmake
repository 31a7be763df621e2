# The release: what a user downloads, made from the two builds into out/.
#
#   native build  module_docs (part of the build): the pictures of docs/modules.md
#                 drawn by the module tools, and the page converted by pandoc into
#                 one self-contained HTML file, build/docs/modules.html;
#                 release_lv2: out/vorla-lv2-<version>-linux-<processor>.tar.gz
#                 from the LV2 bundle build/lv2/vorla.lv2, when it is built.
#   win32 build   release_zip: out/vorla-modules-<version>-win32.zip, the DLLs with
#                 README.txt, the licence, the HTML page of the native build and
#                 SHA256SUMS.
#
# Only builds with VORLA_BUILD_RELEASE (the native and win32 presets) have these
# targets and their checks, so that the sanitizer and other builds never write
# into out/. The names below are what the checks in tests/ look for.
option(VORLA_BUILD_RELEASE "Make the release targets (docs page, archives in out/) and their checks" OFF)

set(VORLA_RELEASE_DIR ${PROJECT_SOURCE_DIR}/out CACHE PATH "Where the release archives are written")
set(VORLA_NATIVE_BUILD_DIR ${PROJECT_SOURCE_DIR}/build CACHE PATH
    "The native build whose outputs a Windows build uses (scenario outputs, the modules' page)")
set(VORLA_RELEASE_ZIP ${VORLA_RELEASE_DIR}/vorla-modules-${PROJECT_VERSION}-win32.zip)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" vorla_release_platform)
set(VORLA_LV2_ARCHIVE ${VORLA_RELEASE_DIR}/vorla-lv2-${PROJECT_VERSION}-${vorla_release_platform}.tar.gz)
set(VORLA_LV2_BUNDLE ${CMAKE_BINARY_DIR}/lv2/vorla.lv2)
set(VORLA_MODULES_PAGE ${VORLA_NATIVE_BUILD_DIR}/docs/modules.html)

# vorla_release_zip_definitions(<variable> <module targets...>)
# What cmake/release/make_zip.cmake needs to pack the Windows package, as -D
# arguments, less where to stage and write it: for the release_zip target, and
# for the check that packs the same files again and expects the same bytes.
function(vorla_release_zip_definitions variable)
  find_program(VORLA_ZIP zip)
  if(NOT VORLA_ZIP)
    message(FATAL_ERROR "zip not found (scripts/install-deps.sh win32 installs it)")
  endif()
  set(readme ${CMAKE_BINARY_DIR}/release/README.txt)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/release/README.txt.in ${readme} @ONLY)
  string(REPLACE ";" "," module_list "${ARGN}")
  set(${variable}
      -DVERSION=${PROJECT_VERSION} -DPLUGIN_DIR=${VORLA_PLUGIN_DIR} -DMODULES=${module_list}
      -DHTML=${VORLA_MODULES_PAGE} -DREADME=${readme} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DZIP=${VORLA_ZIP}
      PARENT_SCOPE)
endfunction()

# vorla_add_release_targets(): called at the end of the top-level CMakeLists.txt,
# once the modules and their tools are defined.
function(vorla_add_release_targets)
  if(NOT VORLA_BUILD_RELEASE)
    return()
  endif()
  set(scripts ${PROJECT_SOURCE_DIR}/cmake/release)
  get_property(modules GLOBAL PROPERTY VORLA_MODULE_TARGETS)

  if(WIN32 AND CMAKE_CROSSCOMPILING)
    vorla_release_zip_definitions(definitions ${modules})
    add_custom_target(release_zip
      COMMAND ${CMAKE_COMMAND} ${definitions} -DSTAGE_DIR=${CMAKE_BINARY_DIR}/release/stage
              -DOUT_DIR=${VORLA_RELEASE_DIR} -P ${scripts}/make_zip.cmake
      COMMENT "Packing ${VORLA_RELEASE_ZIP}"
      VERBATIM)
    add_dependencies(release_zip ${modules})
    return()
  endif()

  # The modules' page. docs/modules.md shows its pictures as ../out/<name>.png;
  # here they are drawn into build/docs/out/ and pandoc looks for them from
  # build/docs/page/, so that the same relative names find them.
  find_program(VORLA_PANDOC pandoc)
  if(NOT VORLA_PANDOC)
    message(FATAL_ERROR "pandoc not found (scripts/install-deps.sh native installs it)")
  endif()
  # Pandoc 3 embeds pictures with --embed-resources, older ones with --self-contained.
  execute_process(COMMAND ${VORLA_PANDOC} --help OUTPUT_VARIABLE pandoc_help ERROR_QUIET)
  if(pandoc_help MATCHES "--embed-resources")
    set(embed --embed-resources --standalone)
  else()
    set(embed --self-contained)
  endif()
  set(docs ${CMAKE_BINARY_DIR}/docs)
  set(pictures "")
  # Each picture is drawn by the tool of its name (tools/).
  foreach(picture koptra-scope vimbel-contours ruzoduru-spectrum)
    set(tool ${picture})
    if(NOT TARGET ${tool})
      message(FATAL_ERROR "the modules' page needs ${tool}, which this build does not make")
    endif()
    add_custom_command(OUTPUT ${docs}/out/${picture}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${docs}/out
      COMMAND ${tool} ${docs}/out/${picture}.png
      DEPENDS ${tool}
      COMMENT "Drawing ${picture}.png for the modules' page"
      VERBATIM)
    list(APPEND pictures ${docs}/out/${picture}.png)
  endforeach()
  add_custom_command(OUTPUT ${docs}/modules.html
    COMMAND ${CMAKE_COMMAND} -E make_directory ${docs}/page
    COMMAND ${VORLA_PANDOC} ${PROJECT_SOURCE_DIR}/docs/modules.md --from=gfm --to=html5 ${embed}
            --resource-path=${docs}/page --metadata lang=en
            "--metadata=pagetitle:Vorla modules ${PROJECT_VERSION}"
            --lua-filter=${scripts}/local_links.lua -o ${docs}/modules.html
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/modules.md ${scripts}/local_links.lua ${pictures}
    COMMENT "Converting docs/modules.md into ${docs}/modules.html"
    VERBATIM)
  add_custom_target(module_docs ALL DEPENDS ${docs}/modules.html)

  add_custom_target(release_lv2
    COMMAND ${CMAKE_COMMAND} -DBUNDLE=${VORLA_LV2_BUNDLE} -DARCHIVE=${VORLA_LV2_ARCHIVE}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${scripts}/make_lv2_archive.cmake
    COMMENT "Packing the LV2 bundle into ${VORLA_LV2_ARCHIVE}"
    VERBATIM)
  if(TARGET vorla_lv2_bundle)
    add_dependencies(release_lv2 vorla_lv2_bundle)
  endif()
endfunction()
