// The plug-in binary as a host finds it: its bundle layout, its exports and its libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "lumidrex/testing/Support.h"

namespace lumidrex::ofx::test {
namespace {

// The binary has to sit in the architecture folder that the OFX bundle layout sets for 64-bit
// Linux, and the preset indexes under Resources.
TEST(Bundle, LinuxLayoutWithTheToolPresets) {
  const std::filesystem::path bundle = EMULSIONFX_BUNDLE;
  EXPECT_EQ(bundle.filename(), "EmulsionFx.ofx.bundle");
  EXPECT_EQ(std::filesystem::path(EMULSIONFX_BINARY), bundle / "Contents" / "Linux-x86-64" / "EmulsionFx.ofx");
  for (const char* file : {"bloom/index_film.json", "damage/index_dirt.json", "film_breath/index_film.json",
                           "gate_weave/index_film.json", "grain/index_film.json", "halation/index_film.json"})
    EXPECT_TRUE(std::filesystem::is_regular_file(bundle / "Contents" / "Resources" / "profiles" / file)) << file;
}

// Each line of nm output ends with the symbol name, so the text after the last space is kept.
// Comparing whole sets catches an extra export as well as a missing one.
TEST(Bundle, ExportsExactlyTheTwoEntryPoints) {
  int status = -1;
  const std::string table = lumidrex::test::run_capture({"/usr/bin/nm", "-D", "--defined-only", EMULSIONFX_BINARY}, {}, &status);
  ASSERT_EQ(status, 0);
  std::set<std::string> names;
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) names.insert(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(names, (std::set<std::string>{"OfxGetNumberOfPlugins", "OfxGetPlugin"}));
}

// The check for a NEEDED entry comes first: without it, empty or unexpected readelf output would
// also contain no "libQt" and would pass.
TEST(Bundle, LoadsNoQt) {
  int status = -1;
  const std::string dynamic = lumidrex::test::run_capture({"/usr/bin/readelf", "-d", EMULSIONFX_BINARY}, {}, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(dynamic.find("(NEEDED)"), std::string::npos);
  EXPECT_EQ(dynamic.find("libQt"), std::string::npos) << dynamic;
}

}  // namespace
}  // namespace lumidrex::ofx::test
