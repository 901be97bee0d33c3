# Shipping the EmulsionFx bundle: its binaries without debug information, their install
# rules, and the install layout.
#
# The bundle installs to <prefix>/${LUMIDREX_OFX_PLUGIN_DIR}/EmulsionFx.ofx.bundle, where
# OpenFX hosts on Linux look for plug-ins when the prefix is /usr (the default here).

set(LUMIDREX_OFX_PLUGIN_DIR "OFX/Plugins" CACHE STRING "Folder of the OpenFX bundles, below the install prefix")
set(LUMIDREX_BUNDLE_INSTALL_DIR "${LUMIDREX_OFX_PLUGIN_DIR}/EmulsionFx.ofx.bundle")

# lumidrex_ship_binary(<target> DESTINATION <folder below the bundle>)
#
# After each link the target's binary keeps code and data only: objcopy moves its debug
# information to .debug/<file name>.debug beside it, where gdb looks through the debug link
# the binary gets. The binary installs into the bundle (component "bundle"); the debug file
# into the same .debug folder of the installed bundle only when asked for (component "debug":
# cmake --install <build> --component debug).
function(lumidrex_ship_binary target)
  cmake_parse_arguments(ARG "" "DESTINATION" "" ${ARGN})
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "lumidrex_ship_binary: objcopy is needed to split off the debug information")
  endif()
  set(binary "$<TARGET_FILE:${target}>")
  set(debug_dir "$<TARGET_FILE_DIR:${target}>/.debug")
  set(debug_file "${debug_dir}/$<TARGET_FILE_NAME:${target}>.debug")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${debug_dir}"
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug "${binary}" "${debug_file}"
    COMMAND ${CMAKE_OBJCOPY} --strip-unneeded --remove-section=.comment "--add-gnu-debuglink=${debug_file}" "${binary}"
    COMMENT "Splitting the debug information off ${target}"
    VERBATIM)

  set(destination "${LUMIDREX_BUNDLE_INSTALL_DIR}/${ARG_DESTINATION}")
  install(TARGETS ${target} DESTINATION "${destination}" COMPONENT bundle)
  install(FILES "${debug_file}" DESTINATION "${destination}/.debug" COMPONENT debug EXCLUDE_FROM_ALL)
endfunction()
