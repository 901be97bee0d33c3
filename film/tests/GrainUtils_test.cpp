// The grain helpers (overlay blend, Gaussian weights, noise, rotation), through a test kernel.

#include <cmath>

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

constexpr const char* kProgram = "tests/film_function_tests.cl";

class GrainUtilsTest : public test::FilmKernelTest {
 protected:
  Image apply(int which, const Image& input, const std::array<float, 4>& p) {
    Kernel kernel(queue, "kernel_test_grain_utils", nullptr, nullptr, true, kProgram);
    kernel.encode_handler = [&](CommandEncoder& e) {
      e.set(std::int32_t{which}, 2);
      e.set(math::float4{p[0], p[1], p[2], p[3]}, 3);
      return CommandEncoder::Size{};
    };
    return run(kernel, input);
  }

  // Device against numpy; the share of values the reference can compare must be at least `share`.
  void expect_reference(int which, const Image& input, const std::array<float, 4>& p, float tolerance,
                        double share = 1.0) {
    const Image want = test::reference("GrainUtils_reference.py", {{"which", which}, {"p", p}}, {input}, input.width,
                                       input.height);
    const auto comparable = std::count_if(want.pixels.begin(), want.pixels.end(), [](float v) { return !std::isnan(v); });
    EXPECT_GE(static_cast<double>(comparable), share * static_cast<double>(want.pixels.size())) << which;
    EXPECT_TRUE(test::images_near(apply(which, input, p), want, tolerance)) << "helper " << which;
  }
};

TEST_F(GrainUtilsTest, OverlayWeightsFadeAndRotationMatchNumpy) {
  expect_reference(0, test::ramp_image(16, 8, -0.2f, 1.2f), {0.3f, 0.5f, 0.8f, 0.0f}, 1e-6f);
  Image weights = test::ramp_image(16, 8);
  for (std::size_t i = 2; i < weights.pixels.size(); i += 4) weights.pixels[i] = 0.05f + weights.pixels[i] * 0.5f;
  expect_reference(1, weights, {}, 2e-6f);
  Image angles = test::ramp_image(16, 8);
  for (std::size_t i = 2; i < angles.pixels.size(); i += 4) angles.pixels[i] = angles.pixels[i] * 6.0f - 3.0f;
  expect_reference(6, angles, {1920.0f, 1080.0f, 0.0f, 0.0f}, 1e-5f);
}

// The sine and cosine of the noise hashes and rotations, over the angles they meet and beyond,
// at every quadrant, within an ulp or two of double precision.
TEST_F(GrainUtilsTest, SineAndCosineMatchNumpyToSinglePrecision) {
  Image angles(64, 32);
  for (int i = 0; i < 64 * 32; ++i) angles.pixels[static_cast<std::size_t>(i) * 4] = (static_cast<float>(i) - 1024.0f) * 2.93f;
  for (int i = 0; i < 64; ++i) angles.pixels[static_cast<std::size_t>(i) * 4] = static_cast<float>(i - 32) * 0.7853982f;
  expect_reference(7, angles, {}, 3e-7f);
}

// The grain kernels work on runs of eight values; the run forms give each lane exactly what the
// single-value forms give.
TEST_F(GrainUtilsTest, RunFormsEqualTheSingleValueForms) {
  const Image diff = apply(8, test::ramp_image(16, 8, -1.5f, 2.5f), {0.43f, 1.0f / 256.0f / 1.6f, 0.0f, 0.0f});
  for (std::size_t i = 0; i < diff.pixels.size(); ++i) EXPECT_EQ(diff.pixels[i], 0.0f) << i / 4 << " " << i % 4;
}

// rnm scales a sine by 43758.5453 before taking fractions: compared where the arguments are
// small and no fraction lies near a wrap.
TEST_F(GrainUtilsTest, RnmAndGrad4MatchNumpyWhereSinglePrecisionAllows) {
  expect_reference(2, test::ramp_image(16, 8, 0.0f, 0.01f), {}, 0.03f, 0.5);
  expect_reference(4, test::ramp_image(16, 8, 0.05f, 0.95f), {}, 1e-5f, 0.5);
}

// Near a lattice corner the noise is the corner's gradient dotted with the offset (the fade
// weights of the other corners vanish to third order). The gradient is rnm at the corner's
// permutation: rnm((rnm(corner.xy).w, corner.z)).xyz * 4 - 1, with corner = unit * cell + unit / 2.
TEST_F(GrainUtilsTest, GradientNoiseFollowsTheCornerGradients) {
  const float timer = 0.37f, unit = 1.0f / 256.0f / 1.6f, eps = 1e-3f;
  const float directions[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0.0f, 0.8f}};
  for (const int corner : {0, 1}) {
    const float lattice = unit * (static_cast<float>(corner) + 0.5f);
    Image at(1, 1);
    at.pixels = {lattice, lattice, timer, 0.0f};
    const float perm = apply(2, at, {}).pixels[3];
    at.pixels = {perm, lattice, timer, 0.0f};
    const Image r = apply(2, at, {});
    const float g[3] = {r.pixels[0] * 4 - 1, r.pixels[1] * 4 - 1, r.pixels[2] * 4 - 1};
    Image points(4, 1);
    for (int d = 0; d < 4; ++d)
      for (int c = 0; c < 3; ++c)
        points.at(d, 0)[c] = corner == 0 ? eps * directions[d][c] : 1.0f - eps * directions[d][c];
    const Image noise = apply(3, points, {timer, unit, 0.0f, 0.0f});
    for (int d = 0; d < 4; ++d) {
      const float slope = g[0] * directions[d][0] + g[1] * directions[d][1] + g[2] * directions[d][2];
      EXPECT_NEAR(noise.at(d, 0)[0] / eps, corner == 0 ? slope : -slope, 1e-3f) << corner << " " << d;
    }
  }
}

TEST_F(GrainUtilsTest, GradientNoiseIsZeroOnTheLatticeAndSnoiseGivesOneDirection) {
  Image lattice(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      float* p = lattice.at(x, y);
      p[0] = static_cast<float>(x * 3 - 7);
      p[1] = static_cast<float>(y * 5);
      p[2] = static_cast<float>(x + y);
    }
  const Image zero = apply(3, lattice, {0.37f, 0.0025f, 0.0f, 0.0f});
  for (std::size_t i = 0; i < zero.pixels.size(); i += 4) EXPECT_EQ(zero.pixels[i], 0.0f) << i / 4;

  const Image directions = apply(5, test::ramp_image(16, 8, -2.0f, 2.0f), {0.61f, 0.0f, 0.0f, 0.0f});
  for (std::size_t i = 0; i < directions.pixels.size(); i += 4) {
    const float* d = &directions.pixels[i];
    EXPECT_EQ(d[0], d[1]);
    EXPECT_EQ(d[1], d[2]);
    EXPECT_NEAR(d[3], 1.5f - 3.0f * std::fabs(d[0]), 1e-6f);
    EXPECT_GE(d[0], -1.0f);
    EXPECT_LT(d[0], 5.0f);
  }
}

}  // namespace
}  // namespace lumidrex
