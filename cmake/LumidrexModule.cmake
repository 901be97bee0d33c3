# Shared helpers for the module CMake files.

# Compiler warnings used by every target of the project.
function(lumidrex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# lumidrex_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [LABELS <labels...>])
#
# Builds one GoogleTest executable and registers each of its tests with CTest.
# Every test of a run shares one OpenCL binary cache folder and one log file in the build tree.
function(lumidrex_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    LUMIDREX_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    LUMIDREX_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  lumidrex_warnings(${name})
  set(env
    "LUMIDREX_TEST_OPENCL_CACHE=${CMAKE_BINARY_DIR}/test-opencl-cache"
    "LUMIDREX_LOGFILE=${CMAKE_BINARY_DIR}/test-log.txt"
    "QT_QPA_PLATFORM=offscreen"
    "LUMIDREX_PYTHON=/usr/bin/python3"
    ${ARG_ENV})
  # The environment goes on the command line through env(1): discovery flattens
  # list-valued test properties, which would keep only the first variable.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR /usr/bin/env ${env})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 900)
endfunction()
