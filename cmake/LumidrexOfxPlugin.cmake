# lumidrex_add_ofx_plugin(<name> [OUTPUT_DIR <dir>] SOURCES <files...> [LIBS <targets...>])
#
# Builds an OpenFX plug-in module in the Linux bundle layout:
# <dir>/<name>.ofx.bundle/Contents/Linux-x86-64/<name>.ofx (dir defaults to the current
# binary folder). The module holds the support layer and the entry points; everything but
# OfxGetNumberOfPlugins and OfxGetPlugin stays hidden: a version script hides what hidden
# visibility misses (template instances of the standard library and of static libraries).
# The bundle folder is in the target property OFX_BUNDLE_DIR.
function(lumidrex_add_ofx_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(bundle "${ARG_OUTPUT_DIR}/${name}.ofx.bundle")
  set(exports "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ofx_plugin_exports.map")
  add_library(${name} MODULE ${ARG_SOURCES} $<TARGET_OBJECTS:ofx_entry>)
  target_link_libraries(${name} PRIVATE ofx_support ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".ofx"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${bundle}/Contents/Linux-x86-64"
    OFX_BUNDLE_DIR "${bundle}")
  target_link_options(${name} PRIVATE "LINKER:--no-undefined" "LINKER:--version-script=${exports}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${exports}")
  lumidrex_warnings(${name})
endfunction()
