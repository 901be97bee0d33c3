#include "lumidrex/testing/Environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace lumidrex::test {

void set_default_environment(std::initializer_list<const char*> entries) {
  for (const char* entry : entries) {
    const char* equals = std::strchr(entry, '=');
    if (!equals) continue;
    const std::string name(entry, equals);
    ::setenv(name.c_str(), equals + 1, 0);
  }
  // Without PATH the C library searches its default path, but the OpenCL driver's compiler looks
  // for the linker through PATH alone: give the program that same default.
  if (!::getenv("PATH")) {
    std::string path(::confstr(_CS_PATH, nullptr, 0), '\0');
    ::confstr(_CS_PATH, path.data(), path.size());
    ::setenv("PATH", path.c_str(), 0);
  }
}

std::filesystem::path shared_opencl_cache() {
  const char* folder = std::getenv("LUMIDREX_TEST_OPENCL_CACHE");
  if (!folder || !*folder) {
    throw std::runtime_error("LUMIDREX_TEST_OPENCL_CACHE is empty: set it to a folder for the OpenCL binaries");
  }
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace lumidrex::test
