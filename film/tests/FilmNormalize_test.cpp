#include "lumidrex/film/effects/FilmNormalize.h"

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

class FilmNormalizeTest : public test::FilmKernelTest {};

TEST_F(FilmNormalizeTest, Rec709HalfBecomesSrgb0_5465) {
  // 0.5 decodes from Rec.709 to about 0.2596 linear, which encodes to about 0.5465 in sRGB.
  FilmNormalizeKernel kernel(queue, nullptr, nullptr, false, true);
  const Image got = run(kernel, test::constant_image(3, 2, 0.5f, 0.5f, 0.5f, 0.3f));
  for (std::size_t i = 0; i < got.pixels.size(); i += 4) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got.pixels[i + c], 0.5465f, 5e-5f);
    EXPECT_EQ(got.pixels[i + 3], 0.3f);
  }
}

TEST_F(FilmNormalizeTest, BothDirectionsMatchNumpy) {
  // Negative values and values beyond 1 pass the linear and the curved branches.
  const Image source = test::ramp_image(23, 17, -0.1f, 1.2f);
  for (const bool direction : {false, true}) {
    FilmNormalizeKernel kernel(queue, nullptr, nullptr, direction, true);
    EXPECT_TRUE(matches_reference(kernel, "FilmNormalize_reference.py", {{"direction", direction}}, {source}, 2e-6f));
  }
}

}  // namespace
}  // namespace lumidrex
