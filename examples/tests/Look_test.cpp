#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;

// The frame that EmulsionFx rendered in the test host is the sample frame through the look's
// .cube files, within the interpolation error of each size: a trilinear LUT's error shrinks
// about fourfold each time its node spacing halves, a LUT of some other look's would not.
TEST(Look, RendersTheSampleFrameAndWritesTheSameLookAsCubeFiles) {
  const auto dir = test::make_temp_dir("look");
  int code = -1;
  const auto output = test::run_capture({LUMIDREX_LOOK, EMULSIONFX_BUNDLE, (dir / "out").string()}, {}, &code);
  ASSERT_EQ(code, 0) << output;
  for (const char* name : {"sample.tif", "sample.png", "sample_look.tif", "sample_look.png"})
    EXPECT_TRUE(fs::exists(dir / "out" / name)) << name;
  std::vector<double> errors;
  for (const int points : {17, 33, 65}) {
    const fs::path cube = dir / "out" / ("look-" + std::to_string(points) + ".cube");
    ASSERT_TRUE(fs::exists(cube)) << output;
    const auto compared = nlohmann::json::parse(test::run_capture(
        {test::python(), CUBE_REFERENCE, "compare", cube.string(), (dir / "out" / "sample.tif").string(),
         (dir / "out" / "sample_look.tif").string()}));
    errors.push_back(compared["max_error"].get<double>());
  }
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_GT(errors[0], 2.0 * errors[1]) << errors[0] << " " << errors[1];
  EXPECT_GT(errors[1], 2.0 * errors[2]) << errors[1] << " " << errors[2];
  EXPECT_LT(errors[2], 5e-3);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumidrex
