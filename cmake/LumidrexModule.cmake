# Shared helpers for the module CMake files.

# Compiler warnings used by every target of the project.
function(lumidrex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# lumidrex_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [LABELS <labels...>])
#
# Builds one GoogleTest executable and registers each of its tests with CTest.
# Every test of a run shares one OpenCL binary cache folder and one log file in the build tree.
# LUMIDREX_TESTING_DIR names testing/, where the scripts and data that tests share live.
function(lumidrex_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    LUMIDREX_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    LUMIDREX_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    LUMIDREX_TESTING_DIR="${PROJECT_SOURCE_DIR}/testing")
  lumidrex_warnings(${name})
  set(env
    "LUMIDREX_TEST_OPENCL_CACHE=${CMAKE_BINARY_DIR}/test-opencl-cache"
    "LUMIDREX_LOGFILE=${CMAKE_BINARY_DIR}/test-log.txt"
    "QT_QPA_PLATFORM=offscreen"
    "LUMIDREX_PYTHON=/usr/bin/python3"
    ${ARG_ENV})
  # gtest_discover_tests keeps only the first entry of a list-valued ENVIRONMENT property,
  # so the tests (and their discovery) run through env(1) with every variable.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR /usr/bin/env ${env})
  set(properties TIMEOUT 900)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties})
endfunction()
