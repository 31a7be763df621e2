# The demo patches beside the web page: examples/*.json copied into
# <build>/site/examples/ with their list, index.json, which the page offers in
# its patch menu.
file(GLOB vorla_web_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.json)
set(vorla_web_example_names "")
foreach(example IN LISTS vorla_web_examples)
  get_filename_component(name ${example} NAME_WE)
  list(APPEND vorla_web_example_names "\"${name}\"")
endforeach()
list(JOIN vorla_web_example_names ", " vorla_web_example_list)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/web/examples/index.json CONTENT "[${vorla_web_example_list}]\n")
add_custom_target(vorla_web_examples ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/site/examples
  COMMAND ${CMAKE_COMMAND} -E copy ${vorla_web_examples} ${CMAKE_BINARY_DIR}/generated/web/examples/index.json
          ${CMAKE_BINARY_DIR}/site/examples
  COMMENT "Copying the demo patches beside the web page"
  VERBATIM)
