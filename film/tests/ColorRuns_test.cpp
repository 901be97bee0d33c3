// The per-pixel tools' colour functions compute on a run of pixels (the fused pass's form)
// exactly what they compute on each pixel alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FilmKernelFixture.h"
#include "GateTestSupport.h"

namespace lumidrex {
namespace {

using test::Image;

class ColorRunsTest : public test::FilmKernelTest {};

// Random colours from -0.1 to 1.3 with random alpha, some of them grey and some bright: the colour
// blends divide by differences of lumas that vanish there, so a last-bit difference would show.
Image test_colours() {
  Image image = test::random_image(64, 6, 17, -0.1f, 1.3f);
  for (int x = 0; x < image.width; x += 3) {
    float* p = image.at(x, 1);
    p[1] = p[2] = p[0];
    float* q = image.at(x, 2);
    q[0] = 1.0f + 0.3f * q[0];
    q[1] = q[0] + 1e-3f;
    q[2] = q[0] - 2e-3f;
  }
  return image;
}

TEST_F(ColorRunsTest, EachToolGivesARunWhatItGivesEachPixel) {
  const Image colours = test_colours();
  const char* names[] = {"source boost", "white balance", "compression", "film profile", "normalise 709 to sRGB",
                         "normalise sRGB to 709", "print", "colour head", "saturation", "expand", "output blend",
                         "stream curves forward", "stream curves inverse"};
  for (int which = 0; which < 23; ++which) {
    SCOPED_TRACE(which < 13 ? std::string(names[which]) : "blend mode " + std::to_string(which - 13));
    Kernel kernel(queue, "kernel_test_runs_match_pixels", nullptr, nullptr, true, "tests/film_function_tests.cl");
    kernel.encode_handler = [which](CommandEncoder& e) {
      e.set(std::int32_t{which}, 2);
      return CommandEncoder::Size{};
    };
    // A work item for each pixel, of which those of the first runs' x take a run each.
    const Image differences = run(kernel, colours);
    float worst = 0.0f;
    for (std::size_t i = 0; i < differences.pixels.size(); i += 4) worst = std::max(worst, differences.pixels[i]);
    EXPECT_EQ(worst, 0.0f);
  }
}

}  // namespace
}  // namespace lumidrex
