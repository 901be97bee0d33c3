# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the Depends of the bundle's package, found by
# dpkg-shlibdeps from the ELF files of the built bundle, each package once.
#
# dpkg-shlibdeps names a library once for every version set of its symbols that a binary
# uses (the OpenCL loader four times: 1.0, 1.1, 1.2 and 2.0, each with other alternatives).
# Of the entries whose first package is the same, the one with the highest minimum version
# is kept: a loader of that version provides the lower ones.

cmake_policy(VERSION 3.25)

if(NOT CPACK_GENERATOR STREQUAL "DEB" OR DEFINED CPACK_DEBIAN_BUNDLE_PACKAGE_DEPENDS)
  return()
endif()

file(GLOB_RECURSE bundle_files LIST_DIRECTORIES false "${CPACK_LUMIDREX_BUNDLE_DIR}/Contents/*")
set(binaries)
foreach(file IN LISTS bundle_files)
  if(file MATCHES "/\\.debug/")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    list(APPEND binaries "${file}")
  endif()
endforeach()
if(NOT binaries)
  message(FATAL_ERROR "PackageDepends: no binary in ${CPACK_LUMIDREX_BUNDLE_DIR}; build first")
endif()

# dpkg-shlibdeps wants a debian/control in its working folder.
set(work "${CPACK_PACKAGE_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O ${binaries}
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE shlibdeps
  ERROR_VARIABLE shlibdeps_error
  RESULT_VARIABLE shlibdeps_result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${work}")
if(NOT shlibdeps_result EQUAL 0)
  message(FATAL_ERROR "PackageDepends: dpkg-shlibdeps failed: ${shlibdeps_error}")
endif()
string(REGEX REPLACE "^.*Depends=" "" shlibdeps "${shlibdeps}")

# True when Debian version a is above b (b may be empty: no version).
function(version_above a b result)
  set(above FALSE)
  if(a AND NOT b)
    set(above TRUE)
  elseif(a)
    execute_process(COMMAND dpkg --compare-versions "${a}" gt "${b}" RESULT_VARIABLE status)
    if(status EQUAL 0)
      set(above TRUE)
    endif()
  endif()
  set(${result} ${above} PARENT_SCOPE)
endfunction()

# Entries by first package, in order of first appearance, with the highest minimum version.
set(names)
string(REPLACE ", " ";" entries "${shlibdeps}")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "^[^ |]+" name "${entry}")
  set(version "")
  if(entry MATCHES "^[^ |]+ \\(>= ([^)]+)\\)")
    set(version "${CMAKE_MATCH_1}")
  endif()
  if(name IN_LIST names)
    version_above("${version}" "${version_of_${name}}" above)
    if(NOT above)
      continue()
    endif()
  else()
    list(APPEND names "${name}")
  endif()
  set(entry_of_${name} "${entry}")
  set(version_of_${name} "${version}")
endforeach()

set(depends "${CPACK_LUMIDREX_EXTRA_DEPENDS}")
foreach(name IN LISTS names)
  list(APPEND depends "${entry_of_${name}}")
endforeach()
list(JOIN depends ", " CPACK_DEBIAN_BUNDLE_PACKAGE_DEPENDS)
