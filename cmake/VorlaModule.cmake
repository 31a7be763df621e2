# vorla_add_module(<name> KIT <2120|2230> [PANEL] SOURCES <files...>)
#
# Builds one module library, <build>/plugins/<name>.so (.dll on Windows), from the
# module's sources and the kit of the given variant (with the panel base when
# PANEL is given), with the shared headers of dsp/. Only getModuleProperties
# and makeModule are exported.
set(VORLA_PLUGIN_DIR ${CMAKE_BINARY_DIR}/plugins)
set_property(GLOBAL PROPERTY VORLA_MODULE_TARGETS "")

function(vorla_add_module name)
  cmake_parse_arguments(ARG "PANEL" "KIT" "SOURCES" ${ARGN})
  if(NOT ARG_KIT)
    message(FATAL_ERROR "vorla_add_module(${name}): KIT 2120 or 2230 is required")
  endif()
  set(kit_objects $<TARGET_OBJECTS:vorla_kit_${ARG_KIT}>)
  if(ARG_PANEL)
    list(APPEND kit_objects $<TARGET_OBJECTS:vorla_gui_${ARG_KIT}>)
  endif()
  add_library(${name} MODULE ${ARG_SOURCES} ${kit_objects})
  target_link_libraries(${name} PRIVATE vorla_options vorla_kit_headers_${ARG_KIT} vorla_dsp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${VORLA_PLUGIN_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${VORLA_PLUGIN_DIR}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32 AND NOT MSVC)
    # A DLL that needs nothing beyond what Windows itself provides.
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
    # The installed DLL carries no debug information (Debug builds keep it).
    target_link_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-s>)
    # No link time in the PE header: the same sources give the same DLL, byte for
    # byte, so a release can be rebuilt and its checksums compared.
    target_link_options(${name} PRIVATE -Wl,--no-insert-timestamp)
  endif()
  set_property(GLOBAL APPEND PROPERTY VORLA_MODULE_TARGETS ${name})
endfunction()
