#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;

// The frame that EmulsionFx rendered in the test host is the sample frame through the look's
// .cube files, within the interpolation error of each size.
TEST(Look, RendersTheSampleFrameAndWritesTheSameLookAsCubeFiles) {
  const auto dir = test::make_temp_dir("look");
  int code = -1;
  const auto output = test::run_capture({LUMIDREX_LOOK, EMULSIONFX_BUNDLE, (dir / "out").string()}, {}, &code);
  ASSERT_EQ(code, 0) << output;
  for (const char* name : {"sample.tif", "sample.png", "sample_look.tif", "sample_look.png"})
    EXPECT_TRUE(fs::exists(dir / "out" / name)) << name;
  for (const int points : {17, 33, 65}) {
    const fs::path cube = dir / "out" / ("look-" + std::to_string(points) + ".cube");
    ASSERT_TRUE(fs::exists(cube)) << output;
    const auto compared = nlohmann::json::parse(test::run_capture(
        {test::python(), CUBE_REFERENCE, "compare", cube.string(), (dir / "out" / "sample.tif").string(),
         (dir / "out" / "sample_look.tif").string()}));
    EXPECT_LT(compared["max_error"].get<double>(), 1e-4) << points;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumidrex
