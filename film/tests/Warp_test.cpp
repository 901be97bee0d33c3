#include "lumidrex/film/effects/Warp.h"

#include <opencv2/imgproc.hpp>

#include <iostream>
#include <random>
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

// OpenCV's solve of the same points, row by row.
std::array<double, 9> opencv_transform(const std::array<WarpPoint, 4>& from, const std::array<WarpPoint, 4>& to) {
  cv::Point2f f[4], t[4];
  for (std::size_t i = 0; i < 4; ++i) {
    f[i] = {static_cast<float>(from[i].x), static_cast<float>(from[i].y)};
    t[i] = {static_cast<float>(to[i].x), static_cast<float>(to[i].y)};
  }
  const cv::Mat m = cv::getPerspectiveTransform(f, t, cv::DECOMP_LU);
  std::array<double, 9> out{};
  for (int i = 0; i < 9; ++i) out[static_cast<std::size_t>(i)] = m.at<double>(i / 3, i % 3);
  return out;
}

// OpenCV solves the same eight equations by LU decomposition with partial pivoting (through
// LAPACK here): the kernel's float matrix is the same, the double one the same to rounding.
TEST(WarpCornersTest, PerspectiveSolveAgreesWithOpenCV) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> offset(-0.35f, 0.35f), anywhere(-4.0f, 4.0f);
  const std::array<WarpPoint, 4> square = {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
  double worst_square = 0.0, worst_general = 0.0;
  for (int n = 0; n < 2000; ++n) {
    // Quads as the film damage makes them: the unit square's corners moved.
    std::array<WarpPoint, 4> to{};
    for (std::size_t i = 0; i < 4; ++i) {
      const float x = static_cast<float>(square[i].x) + offset(rng);
      const float y = static_cast<float>(square[i].y) + offset(rng);
      to[i] = {x, y};
    }
    const auto expected = opencv_transform(square, to);
    const auto got = perspective_transform(square, to);
    for (std::size_t i = 0; i < 9; ++i) {
      ASSERT_EQ(static_cast<float>(got[i]), static_cast<float>(expected[i])) << "case " << n << ", element " << i;
      worst_square = std::max(worst_square, std::fabs(got[i] - expected[i]) / (1.0 + std::fabs(expected[i])));
    }

    // Any four points: sources on a grid of eighths and targets on one of 1/4096, so that
    // OpenCV's products of coordinates, taken in float, are exact and both solve one system.
    std::array<WarpPoint, 4> from{}, grid_to{};
    for (std::size_t i = 0; i < 4; ++i) {
      from[i] = {std::round(anywhere(rng) * 8.0) / 8.0, std::round(anywhere(rng) * 8.0) / 8.0};
      grid_to[i] = {std::round(to[i].x * 4096.0) / 4096.0, std::round(to[i].y * 4096.0) / 4096.0};
    }
    const auto general = perspective_transform(from, grid_to);
    const auto reference = opencv_transform(from, grid_to);
    for (std::size_t i = 0; i < 9; ++i)
      worst_general = std::max(worst_general, std::fabs(general[i] - reference[i]) / (1.0 + std::fabs(reference[i])));
  }
  EXPECT_LT(worst_square, 1e-14);
  EXPECT_LT(worst_general, 1e-12);
  std::cout << "largest relative differences: " << worst_square << " (unit square), " << worst_general << " (any points)\n";

  // No transform: every target the same point, or the sources on one line.
  const std::array<WarpPoint, 4> point = {{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}};
  const std::array<WarpPoint, 4> line = {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}};
  const std::array<double, 9> none = {0, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(opencv_transform(square, point), none);
  EXPECT_EQ(perspective_transform(square, point), none);
  EXPECT_EQ(opencv_transform(line, square), none);
  EXPECT_EQ(perspective_transform(line, square), none);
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
