// Writes the test profile files (.mlut, .clut) and their LUT pictures into a folder.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "lumidrex/testing/ProfileFixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_profile_fixtures <folder>\n");
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    lumidrex::test::fixtures::write_standard_fixtures(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_profile_fixtures: %s\n", e.what());
    return 1;
  }
  return 0;
}
