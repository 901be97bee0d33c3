# The Debian package of the EmulsionFx bundle, made by cpack in the build folder into
# <build>/packages: lumidrex-emulsionfx (component "bundle") with its copyright, changelog and
# lintian overrides, its dependencies found by dpkg-shlibdeps from the libraries its binaries
# load (PackageDepends.cmake). With LUMIDREX_PACKAGE_DEBUG the debug files (component "debug")
# come as a second package, lumidrex-emulsionfx-dbg.

option(LUMIDREX_PACKAGE_DEBUG "Also package the debug files of the bundle's binaries" OFF)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumidrex-emulsionfx)
set(CPACK_PACKAGE_VENDOR Lumidrex)
set(CPACK_PACKAGE_CONTACT "Lumidrex <support@lumidrex.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "EmulsionFx film emulation for OpenFX hosts, with CubeForge and StockSync")
# Lines of at most 80 characters, as Debian asks.
set(CPACK_PACKAGE_DESCRIPTION
  "The OpenFX plug-in EmulsionFx renders analogue motion-picture film looks\n\
(film and print profiles, grain, halation, bloom, gate weave, film damage) on\n\
OpenCL. Its bundle holds CubeForge, which writes the current look as .cube 3D\n\
LUT files, and StockSync, which downloads film, camera and print profiles.")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES OFF)  # the binaries are stripped when linked

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL bundle)
if(LUMIDREX_PACKAGE_DEBUG)
  list(APPEND CPACK_COMPONENTS_ALL debug)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_BUNDLE_PACKAGE_NAME lumidrex-emulsionfx)
# dpkg-shlibdeps runs in PackageDepends.cmake, which lists each package once.
set(CPACK_DEBIAN_BUNDLE_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackageDepends.cmake")
set(CPACK_LUMIDREX_BUNDLE_DIR "${CMAKE_BINARY_DIR}/bundles/EmulsionFx.ofx.bundle")
# Not among the linked libraries: Qt's platform plug-ins for the two programs' windows, and
# an OpenCL driver for the plug-in (a GPU's, or PoCL's on the CPU).
set(CPACK_LUMIDREX_EXTRA_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_BUNDLE_PACKAGE_RECOMMENDS "pocl-opencl-icd | opencl-icd")
set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME lumidrex-emulsionfx-dbg)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "lumidrex-emulsionfx (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_BUNDLE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_COMPONENT_DEBUG_DESCRIPTION "Debug information of EmulsionFx, CubeForge and StockSync, for gdb")

# /usr/share/doc/<package>: the copyright and the changelog, compressed as Debian asks
# (gzip -9, no name or time stamp); lintian's overrides for the OpenFX location.
set(package_doc_dir "share/doc/${CPACK_PACKAGE_NAME}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in" "${CMAKE_BINARY_DIR}/debian/changelog" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/debian/changelog.gz"
  COMMAND gzip -9 -n -f -k "${CMAKE_BINARY_DIR}/debian/changelog"
  DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog"
  COMMENT "Compressing the package's changelog"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog.gz")
install(FILES "${CMAKE_CURRENT_LIST_DIR}/debian/copyright" "${CMAKE_BINARY_DIR}/debian/changelog.gz"
  DESTINATION "${package_doc_dir}" COMPONENT bundle)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides"
  DESTINATION share/lintian/overrides RENAME "${CPACK_PACKAGE_NAME}" COMPONENT bundle)

include(CPack)
