#pragma once
// The environment a test program needs, so that it runs the same alone as under CTest.

#include <filesystem>
#include <initializer_list>

namespace lumidrex::test {

// Sets each "NAME=value" entry whose variable is unset. Every test program calls it with
// CTest's environment before its first test (lumidrex_test generates the call).
void set_default_environment(std::initializer_list<const char*> entries);

// The OpenCL binary cache folder that the tests of a run share (LUMIDREX_TEST_OPENCL_CACHE),
// created when missing. Throws std::runtime_error when the variable is empty.
std::filesystem::path shared_opencl_cache();

}  // namespace lumidrex::test
