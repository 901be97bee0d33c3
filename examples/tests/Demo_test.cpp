/*
 * Runs the demo as a separate program into a temporary folder and checks its exit code, the three
 * database paths it prints under LUMIDREX_USER_LOCAL, and one .cube file from its last export
 * step.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

TEST(Demo, StartsWithTheThreeProfileStoragesAndRunsToTheEnd) {
  const auto dir = test::make_temp_dir("demo");
  // Starts at -1 so that a code that was never filled in cannot pass for success.
  int code = -1;
  const auto output = test::run_capture({LUMIDREX_DEMO, (dir / "out").string()}, {}, &code);
  EXPECT_EQ(code, 0) << output;
  const auto container = std::string(std::getenv("LUMIDREX_USER_LOCAL")) + "/lumidrex/lumidrex-demo";
  EXPECT_NE(output.find("profile storages: " + container + "/camera_profile_1_4.db, " + container +
                        "/film_profiles_1_4.db, " + container + "/print_profiles_1_4.db\n"),
            std::string::npos)
      << output;
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "identity_65.cube"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumidrex
