// The Lab conversions of the film kernels' colour header, through a test kernel.

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

constexpr const char* kProgram = "tests/film_function_tests.cl";

class ColorUtilsTest : public test::FilmKernelTest {
 protected:
  // Runs one conversion over an image. The index chosen by which goes to kernel argument 2 as a
  // 32-bit integer, and the same number selects the step in the Python reference, so the two
  // numberings must agree.
  Image convert(int which, const Image& colours) {
    Kernel kernel(queue, "kernel_test_color_utils", nullptr, nullptr, true, kProgram);
    kernel.encode_handler = [which](CommandEncoder& e) {
      e.set(std::int32_t{which}, 2);
      return CommandEncoder::Size{};
    };
    return run(kernel, colours);
  }

  // Lab colours from L 0..100, a and b -80..80.
  static Image lab_ramp() {
    Image lab = test::ramp_image(12, 10);
    // Moves by whole pixels and leaves the alpha at i + 3 alone. A ramp value of 0.25 becomes L =
    // 25, or -40 for a and b.
    for (std::size_t i = 0; i < lab.pixels.size(); i += 4) {
      lab.pixels[i] *= 100.0f;
      lab.pixels[i + 1] = lab.pixels[i + 1] * 160.0f - 80.0f;
      lab.pixels[i + 2] = lab.pixels[i + 2] * 160.0f - 80.0f;
    }
    return lab;
  }
};

TEST_F(ColorUtilsTest, EachStepMatchesNumpy) {
  const Image rgb = test::ramp_image(12, 10, -0.05f, 1.05f);
  // XYZ spans 0..100; the inverse steps are fed from the forward reference.
  const Image xyz = test::reference("ColorUtils_reference.py", {{"which", 0}}, {rgb}, 12, 10);
  const Image lab = lab_ramp();
  // Steps 1 and 3 start from the reference's XYZ, not from the kernel's own output, so an error in
  // step 0 cannot spread into them. The inputs are held by reference and must outlive the table.
  const struct {
    int which;
    const Image& input;
    float tolerance;
  } cases[] = {{0, rgb, 2e-4f}, {1, xyz, 2e-4f}, {2, lab, 2e-4f}, {3, xyz, 2e-5f},
               {4, rgb, 2e-4f}, {5, lab, 2e-5f}};
  for (const auto& c : cases) {
    EXPECT_TRUE(test::images_near(convert(c.which, c.input),
                                  test::reference("ColorUtils_reference.py", {{"which", c.which}}, {c.input}, 12, 10),
                                  c.tolerance))
        << "step " << c.which;
  }
}

TEST_F(ColorUtilsTest, LabRoundTripKeepsColoursInsideTheUnitCubeAndClampsTheOthers) {
  const Image inside = test::ramp_image(16, 16);
  const Image back = convert(6, inside);
  EXPECT_TRUE(test::images_near(back, inside, 3e-4f));

  const Image outside = test::constant_image(2, 2, 1.2f, -0.1f, 0.5f, 0.7f);
  // Step 6 is the whole round trip. Red 1.2 must come back near 1 but never above it, green -0.1
  // as exactly 0, and alpha untouched.
  const Image converted = convert(6, outside);
  const float* p = converted.at(1, 1);
  EXPECT_NEAR(p[0], 1.0f, 3e-4f);
  EXPECT_EQ(p[1], 0.0f);
  EXPECT_GE(p[0], 0.0f);
  EXPECT_LE(p[0], 1.0f);
  EXPECT_EQ(p[3], 0.7f);
}

}  // namespace
}  // namespace lumidrex
