# vorla_add_module(<name> KIT <2120|2230> [PANEL] SOURCES <files...>)
#
# Builds one module library, <build>/plugins/<name>.so (.dll on Windows), from the
# module's sources and the kit of the given variant (with the panel base when
# PANEL is given), with the shared headers of dsp/. Only getModuleProperties
# and makeModule are exported.
#
# The WebAssembly build links the modules into one program instead: each
# module is a static library holding its own compilation of the kit, with its
# entry points and kit names renamed per module (cmake/web/module_names.h.in),
# and the program finds them through a table (host/static_modules.h).
set(VORLA_PLUGIN_DIR ${CMAKE_BINARY_DIR}/plugins)
set_property(GLOBAL PROPERTY VORLA_MODULE_TARGETS "")

function(vorla_add_module name)
  cmake_parse_arguments(ARG "PANEL" "KIT" "SOURCES" ${ARGN})
  if(NOT ARG_KIT)
    message(FATAL_ERROR "vorla_add_module(${name}): KIT 2120 or 2230 is required")
  endif()
  if(EMSCRIPTEN)
    vorla_add_linked_in_module(${name} ${ARG_KIT} "${ARG_PANEL}" ${ARG_SOURCES})
    return()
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

# The WebAssembly form of one module: a static library <name> with the module's
# sources and its own compilation of the kit, every source compiled with the
# module's link names (cmake/web/module_names.h.in) included first.
function(vorla_add_linked_in_module name kit panel)
  set(VORLA_WEB_MODULE ${name})
  set(names_header ${CMAKE_BINARY_DIR}/generated/web/${name}_names.h)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/web/module_names.h.in ${names_header} @ONLY)
  set(sources ${ARGN} ${VORLA_KIT_SOURCES})
  if(panel)
    list(APPEND sources ${VORLA_GUI_SOURCES})
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PRIVATE vorla_options vorla_kit_headers_${kit} vorla_dsp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -include ${names_header})
  set_property(GLOBAL APPEND PROPERTY VORLA_MODULE_TARGETS ${name})
endfunction()
