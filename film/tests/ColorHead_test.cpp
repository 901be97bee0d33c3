/*
 * Checks the print stage's colour head and toning against a Python reference, and checks the
 * properties that hold without one: neutral settings change nothing, and masked-out pixels keep
 * the source. The Head record carries one set of user values and can write them into a State for
 * the kernel or give them as JSON parameters. The kernel keeps its overscan mask between runs
 * until another is set, so the steps of the mask test depend on their order.
 */
#include "lumidrex/film/effects/ColorHead.h"

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

// User values of the colour head and toning records.
struct Head {
  // The tests fill this record by position, so reordering fields would silently change their
  // cases: {-50, 50, -10, 60, 70, true} means preserve_exposure 60, opacity 70 and
  // preserve_density on. The defaults are the neutral head.
  float yellow = 0, magenta = 0, cyan = 0, preserve_exposure = 100, opacity = 100;
  bool preserve_density = false, toning = false;
  float shadows = 0, midtones = 0, highlights = 0;

  // Sets only these ten values and leaves the rest of the State alone. A field added here also
  // belongs in params(), or kernel and reference would compute from different settings.
  void apply(State& state) const {
    auto& h = state.print_options.color_head;
    h.yellow.value = yellow;
    h.magenta.value = magenta;
    h.cyan.value = cyan;
    h.preserve_exposure.value = preserve_exposure;
    h.blending.opacity.value = opacity;
    h.preserve_density = preserve_density;
    auto& t = state.print_options.toning;
    t.enabled = toning;
    t.shadows.value = shadows;
    t.midtones.value = midtones;
    t.highlights.value = highlights;
  }
  nlohmann::json params() const {
    return {{"yellow", yellow},     {"magenta", magenta},
            {"cyan", cyan},         {"preserve_exposure", preserve_exposure},
            {"opacity", opacity},   {"preserve_density", preserve_density},
            {"toning", toning},     {"shadows", shadows},
            {"midtones", midtones}, {"highlights", highlights}};
  }
};

class ColorHeadTest : public test::FilmKernelTest {};

// Two Lab round trips in single precision: each good to about 3e-4.
constexpr float kLabTolerance = 1e-3f;

TEST_F(ColorHeadTest, MatchesNumpyOnColourRamps) {
  const std::vector<Head> heads = {
      {30, 0, 0},                                        // yellow: toward blue
      {0, -25, 40, 0},                                   // the full shift on the lightness too
      {-50, 50, -10, 60, 70, true},                      // colour blend keeps the luma
      {10, 10, 10, 100, 100, false, true, 80, -60, 40},  // toning
      {0, 0, 0, 100, 100, false, false, 80, -60, 40},    // tones given, toning off
      {-20, 15, 5, 30, 45, true, true, -100, 100, -70},
  };
  ColorHeadKernel kernel(queue, State{}, nullptr, nullptr, true);
  EXPECT_TRUE(matches_reference(kernel, "ColorHead_reference.py", heads, {test::ramp_image(24, 12)}, kLabTolerance));
}

TEST_F(ColorHeadTest, NeutralHeadIsTheIdentityInsideTheUnitCube) {
  ColorHeadKernel kernel(queue, State{}, nullptr, nullptr, true);
  kernel.set_state(State{});
  const Image frame = test::ramp_image(16, 12);
  EXPECT_TRUE(test::images_near(run(kernel, frame), frame, kLabTolerance));
  // Beyond [0, 1] the Lab round trip clips.
  const Image wide = test::ramp_image(16, 12, -0.25f, 1.25f);
  const Image got = run(kernel, wide);
  for (std::size_t i = 0; i < got.pixels.size(); ++i) {
    // Only the colours are held to the unit range; every fourth value is alpha.
    if (i % 4 == 3) continue;
    ASSERT_GE(got.pixels[i], 0.0f);
    ASSERT_LE(got.pixels[i], 1.0f);
  }
}

TEST_F(ColorHeadTest, MaskKeepsTheSourceOutsideTheVisibleFrame) {
  Head head{25, -30, 10, 50, 80, false, true, 40, 0, -30};
  State state;
  head.apply(state);
  ColorHeadKernel kernel(queue, state, nullptr, nullptr, true);
  const Image frame = test::ramp_image(20, 10);
  Image mask = test::ramp_image(20, 10);  // graded weights per channel
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 10; ++y) std::fill_n(mask.at(x, y), 4, 0.0f);  // a perforation strip
  kernel.set_overscan_mask(upload(mask));
  EXPECT_TRUE(matches_reference(kernel, "ColorHead_reference.py", std::vector{head}, {frame, mask}, kLabTolerance));
  const Image masked = run(kernel, frame);
  // Column 2 lies inside the zeroed strip of columns 0 to 3. Where the weight is zero the source
  // must come back exactly, alpha included, with no Lab rounding error.
  for (int y = 0; y < 10; ++y)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(masked.at(2, y)[c], frame.at(2, y)[c]);

  // A mask of another size is resampled; a 1x1 mask and none apply the head everywhere.
  const Image small = test::ramp_image(7, 5, 1.0f, 0.0f);
  kernel.set_overscan_mask(upload(small));
  EXPECT_TRUE(matches_reference(kernel, "ColorHead_reference.py", std::vector{head}, {frame, small}, kLabTolerance));
  // This mask is all zeros, so treating it as a real mask would return the plain source. Matching
  // the reference that gets no mask shows that the 1x1 size means no masking.
  kernel.set_overscan_mask(upload(test::constant_image(1, 1, 0, 0, 0, 0)));
  EXPECT_TRUE(matches_reference(kernel, "ColorHead_reference.py", std::vector{head}, {frame}, kLabTolerance));
  kernel.set_overscan_mask(nullptr);
  EXPECT_TRUE(matches_reference(kernel, "ColorHead_reference.py", std::vector{head}, {frame}, kLabTolerance));
}

}  // namespace
}  // namespace lumidrex
