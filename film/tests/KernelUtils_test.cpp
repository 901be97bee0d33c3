// Matrix products, 3x3 neighbourhoods and the visible-frame mask rule of the film kernels'
// device helpers, through test kernels.

#include "FilmKernelFixture.h"
#include "lumidrex/film/OverscanMask.h"

namespace lumidrex {
namespace {

using test::Image;

// Passed to each Kernel below, so that the test kernels are taken from this program.
constexpr const char* kProgram = "tests/film_function_tests.cl";

class KernelUtilsTest : public test::FilmKernelTest {};

TEST_F(KernelUtilsTest, MatrixProductsTakeRowsTimesTheColumnVector) {
  const std::array<float, 4> m2 = {0.5f, -1.25f, 2.0f, 0.75f};
  const std::array<std::array<float, 3>, 3> m3 = {{{0.9f, 0.1f, -0.2f}, {0.3f, 1.1f, 0.05f}, {-0.4f, 0.2f, 1.3f}}};
  // The 3x3 matrix is stored by rows in a 4x4 one whose last row and column stay zero: m3[1][2]
  // lands in m16[6].
  float m16[16] = {};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m16[4 * r + c] = m3[r][c];
  const Image colours = test::ramp_image(9, 7, -1.0f, 2.0f);
  // Selects the product to compute. All arguments are bound for each value, so the kernel
  // signature stays the same and only the branch changes.
  for (int which : {0, 1, 2}) {
    Kernel kernel(queue, "kernel_test_matrices", nullptr, nullptr, true, kProgram);
    kernel.encode_handler = [&](CommandEncoder& e) {
      e.set(math::float4{m2[0], m2[1], m2[2], m2[3]}, 2);
      e.set(m16, sizeof m16, 3);
      // A fixed 32-bit type, because the argument's size in bytes has to match the device's int.
      e.set(std::int32_t{which}, 4);
      return CommandEncoder::Size{};
    };
    const nlohmann::json params = {{"test", "matrices"}, {"which", which}, {"m2", m2}, {"m3", m3}};
    EXPECT_TRUE(matches_reference(kernel, "KernelUtils_reference.py", params, {colours}, 1e-5f)) << which;
  }
}

TEST_F(KernelUtilsTest, NeighbourhoodsSampleRowsAndColumnsRadiusPixelsApart) {
  const Image image = test::ramp_image(20, 12);
  // 2.5 puts the neighbours between pixel centres, so this radius also tests the interpolation; 1
  // lands on whole pixels.
  for (const float radius : {1.0f, 2.5f}) {
    // The nine samples, then the lumas of the middle row, one image below the other.
    std::vector<Image> runs;
    // One run per output: 0 to 8 are the nine samples, 9 the lumas.
    for (int which = 0; which <= 9; ++which) {
      Kernel kernel(queue, "kernel_test_neighbourhood", nullptr, nullptr, true, kProgram);
      kernel.encode_handler = [&](CommandEncoder& e) {
        e.set(radius, 2);
        e.set(std::int32_t{which}, 3);
        return CommandEncoder::Size{};
      };
      runs.push_back(run(kernel, image, 9, 6));
    }
    // Ten runs of 9x6 stacked make 9x60, the size asked of the reference, so one comparison covers
    // all of them. The order of the runs has to match the script's.
    const Image want =
        test::reference("KernelUtils_reference.py", {{"test", "neighbourhood"}, {"radius", radius}}, {image}, 9, 60);
    EXPECT_TRUE(test::images_near(test::stacked(runs), want, 1e-5f)) << "radius " << radius;
  }
}

// A mask applies only when both its sides exceed one pixel; an argument without a mask binds
// the 1x1 placeholder.
TEST_F(KernelUtilsTest, MaskWeightsFollowTheVisibleFrameRule) {
  const Image frame(10, 6);
  // Under the rule only the 10x6 and 5x4 masks apply. The 5x4 one also has to be stretched to the
  // 10x6 frame, while the 10x1 and 1x6 ones fail on one side each.
  const Image masks[] = {test::ramp_image(10, 6), test::ramp_image(5, 4), test::ramp_image(1, 1),
                         test::ramp_image(10, 1), test::ramp_image(1, 6)};
  for (const Image* mask : {&masks[0], &masks[1], &masks[2], &masks[3], &masks[4], static_cast<const Image*>(nullptr)}) {
    // A fresh argument for each case, so the last entry, the null pointer, really binds without
    // any mask having been set.
    MaskArgument argument;
    if (mask) argument.set(upload(*mask));
    Kernel kernel(queue, "kernel_test_mask_weight", nullptr, nullptr, true, kProgram);
    kernel.encode_handler = [&](CommandEncoder& e) {
      argument.bind(e, 2, queue);
      return CommandEncoder::Size{};
    };
    const Image got = run(kernel, frame);
    // The reference needs a picture in any case. For the null pointer it gets a 1x1 image, which
    // the rule ignores just like the placeholder.
    const Image want = test::reference("KernelUtils_reference.py", {{"test", "mask"}}, {frame, mask ? *mask : Image(1, 1)},
                                       frame.width, frame.height);
    EXPECT_TRUE(test::images_near(got, want, 1e-5f)) << (mask ? mask->width : 0) << "x" << (mask ? mask->height : 0);
  }
}

}  // namespace
}  // namespace lumidrex
