# Debian's hardening flags, as dpkg-buildflags gives them on Debian 12 with hardening=+all:
# fortified C library calls, a strong stack protector, format checks, read-only relocations
# bound at load (full RELRO) and position-independent executables. The sanitizer presets turn
# them off: fortified calls bypass the sanitizers' interceptors.

option(LUMIDREX_HARDENING "Build with Debian's hardening flags" ON)

if(LUMIDREX_HARDENING)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong;-Wformat;-Werror=format-security>")
  # Fortification works only where the compiler optimises.
  add_compile_definitions("$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:_FORTIFY_SOURCE=2>")
  add_link_options("LINKER:-z,relro,-z,now")
endif()
