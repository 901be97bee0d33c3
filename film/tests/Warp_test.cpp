#include "lumidrex/film/effects/Warp.h"

#include <sstream>

#include "GateTestSupport.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

using test::Image;

WarpCorners corners_of(const std::array<float, 8>& v) {
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

const std::vector<std::pair<std::array<float, 8>, bool>> kCases = {
    {{0.1f, 0, 0, 0, 0, 0, 0, 0}, true},  // top-left corner moved right only
    {{0.12f, 0.05f, 0.2f, 0.1f, 0.03f, 0.17f, 0.08f, 0.02f}, true},
    {{0.3f, 0.2f, 0.1f, 0.25f, 0.05f, 0.3f, 0.15f, 0.1f}, true},
    {{0.12f, 0.05f, 0.2f, 0.1f, 0.03f, 0.17f, 0.08f, 0.02f}, false},  // the flag off: identity
};

class WarpTest : public test::FilmKernelTest {};

TEST(WarpCornersTest, MatrixIsOpenCVsPerspectiveTransformColumnByColumn) {
  std::ostringstream input;
  for (const auto& [v, enabled] : kCases) {
    for (const float x : v) input << x << ' ';
    input << (enabled ? 1 : 0) << '\n';
  }
  int code = -1;
  std::istringstream output(test::run_capture(
      {test::python(), std::string(LUMIDREX_TEST_SOURCE_DIR) + "/warp_matrix_reference.py"}, input.str(), &code));
  ASSERT_EQ(code, 0);
  for (const auto& [v, enabled] : kCases) {
    double m[9];
    for (double& x : m) output >> x;
    const auto got = WarpCorners::to_matrix(corners_of(v), enabled);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(got[static_cast<std::size_t>(r + 3 * c)], static_cast<float>(m[3 * r + c])) << "M[" << r << "][" << c << "]";
  }
  ASSERT_TRUE(output) << "one matrix per case";
  EXPECT_EQ(WarpCorners::to_matrix(WarpCorners{}, true), (WarpCorners::Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST_F(WarpTest, KernelMatchesNumpy) {
  const Image source = test::random_image(23, 17, 5);
  std::vector<Image> got;
  nlohmann::json params = nlohmann::json::array();
  for (const auto& [v, enabled] : kCases) {
    if (!enabled) continue;
    const auto destination = test::texture(queue, 23, 17);
    WarpKernel kernel(queue, WarpCorners::to_matrix(corners_of(v), enabled), upload(source), destination, true);
    kernel.process();
    got.push_back(download(destination));
    params.push_back({{"corners", v}, {"enabled", enabled}});
  }
  EXPECT_TRUE(test::images_near(test::stacked(got), test::reference("Warp_reference.py", params, {source}, 23, 17), 0.0f));
}

// Every pixel reads its own texel, or, where gid / size x size rounds just below the integer,
// the texel before it on that axis.
TEST_F(WarpTest, IdentityReproducesTheSource) {
  const Image source = test::random_image(23, 17, 6);
  const auto destination = test::texture(queue, 23, 17);
  WarpKernel kernel(queue, WarpCorners::to_matrix(WarpCorners{}, false), upload(source), destination, true);
  kernel.process();
  const Image got = download(destination);
  int own = 0;
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 23; ++x) {
      bool found = false;
      for (const int sy : {y, y - 1})
        for (const int sx : {x, x - 1})
          if (sx >= 0 && sy >= 0 && std::equal(got.at(x, y), got.at(x, y) + 4, source.at(sx, sy))) {
            found = true;
            own += sx == x && sy == y;
          }
      EXPECT_TRUE(found) << x << ", " << y;
    }
  }
  EXPECT_GT(own, 23 * 17 / 2);
}

}  // namespace
}  // namespace lumidrex
