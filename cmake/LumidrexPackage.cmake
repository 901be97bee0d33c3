# The Debian package of the EmulsionFx bundle, made by cpack in the build folder into
# <build>/packages: lumidrex-emulsionfx (component "bundle"), its dependencies found by
# dpkg-shlibdeps from the libraries its binaries load. With LUMIDREX_PACKAGE_DEBUG the
# debug files (component "debug") come as a second package, lumidrex-emulsionfx-dbg.

option(LUMIDREX_PACKAGE_DEBUG "Also package the debug files of the bundle's binaries" OFF)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumidrex-emulsionfx)
set(CPACK_PACKAGE_VENDOR Lumidrex)
set(CPACK_PACKAGE_CONTACT "Lumidrex <support@lumidrex.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "EmulsionFx film emulation for OpenFX hosts, with CubeForge and StockSync")
set(CPACK_PACKAGE_DESCRIPTION
  "The OpenFX plug-in EmulsionFx renders analogue motion-picture film looks on OpenCL. Its bundle\n\
holds CubeForge, which writes the current look as .cube 3D LUT files, and StockSync, which\n\
downloads film, camera and print profiles.")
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
set(CPACK_DEBIAN_BUNDLE_PACKAGE_SHLIBDEPS ON)
# Not among the linked libraries: Qt's platform plug-ins for the two programs' windows, and
# an OpenCL driver for the plug-in (a GPU's, or PoCL's on the CPU).
set(CPACK_DEBIAN_BUNDLE_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_BUNDLE_PACKAGE_RECOMMENDS "pocl-opencl-icd | opencl-icd")
set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME lumidrex-emulsionfx-dbg)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "lumidrex-emulsionfx (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_BUNDLE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_COMPONENT_DEBUG_DESCRIPTION "Debug information of EmulsionFx, CubeForge and StockSync, for gdb")

include(CPack)
