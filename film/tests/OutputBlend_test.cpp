/*
 * Tests the last mix of the finished look with the input picture. The look is the source of each
 * run, and the picture is handed over separately as the blend source, at construction or through
 * set_blend_source. The opacity moves the colour from the picture (0) to the look (100) and
 * beyond, while alpha is the picture's. Results are compared with a Python reference, and the
 * exact end point, unequal sizes and an absent blend source are checked on their own.
 */
#include "lumidrex/film/effects/OutputBlend.h"

#include <stdexcept>

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

// One setting for the comparison helper: apply writes it to the kernel's State, and params hands
// the same number to the reference script.
struct Impact {
  float opacity;  // the "Total Impact" value

  void apply(State& state) const { state.output.opacity.value = opacity; }
  nlohmann::json params() const { return {{"opacity", opacity}}; }
};

class OutputBlendTest : public test::FilmKernelTest {};

TEST_F(OutputBlendTest, MixesTheLookWithTheInputPictureAndKeepsItsAlpha) {
  // The look runs from below 0 to above 1, so a clamp in the kernel would show up as a difference.
  const Image look = test::ramp_image(16, 9, -0.1f, 1.2f);
  Image picture = test::ramp_image(16, 9, 0.9f, 0.05f);  // the other way round
  // Steps over two pixels at a time, so every other pixel gets alpha 0.3. The picture's alpha then
  // differs clearly from the look's.
  for (std::size_t i = 3; i < picture.pixels.size(); i += 8) picture.pixels[i] = 0.3f;
  State state;
  OutputBlendKernel kernel(queue, state, upload(picture), nullptr, nullptr, true);
  // 150 extrapolates beyond the look: the opacity is not clamped.
  const std::vector<Impact> impacts = {{0}, {50}, {100}, {150}};
  EXPECT_TRUE(matches_reference(kernel, "OutputBlend_reference.py", impacts, {look, picture}, 1e-5f));
  // At 100 the look itself, with the picture's alpha.
  state.output.opacity.value = 100.0f;
  // A changed State reaches the kernel only through this call; editing the local copy is not
  // enough.
  kernel.set_state(state);
  const Image at100 = run(kernel, look);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(at100.at(5, 4)[c], look.at(5, 4)[c]);
  EXPECT_EQ(at100.at(5, 4)[3], picture.at(5, 4)[3]);
  // Also from an input picture far beyond the look, whose difference with it would cancel the look.
  const Image far = test::constant_image(16, 9, 1e30f, -3e38f, 3e38f, 1.0f);
  // Written as picture + (look - picture), the mix would fail here: look - 1e30 rounds to -1e30,
  // and adding 1e30 gives 0 in place of the look.
  OutputBlendKernel far_kernel(queue, state, upload(far), nullptr, nullptr, true);
  const Image from_far = run(far_kernel, look);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(from_far.at(5, 4)[c], look.at(5, 4)[c]) << c;
}

TEST_F(OutputBlendTest, InputsOfAnotherSizeAreResampled) {
  const Image look = test::ramp_image(7, 5), picture = test::ramp_image(9, 4, 1.0f, 0.0f);
  OutputBlendKernel kernel(queue, State{}, upload(picture), nullptr, nullptr, true);
  // Look 7x5, picture 9x4 and output 12x6 all differ, so both inputs must be sampled by relative
  // position and not by pixel index. The tolerance is twice that of the equal-size test, to leave
  // room for interpolation.
  EXPECT_TRUE(matches_reference(kernel, "OutputBlend_reference.py", std::vector<Impact>{{30}}, {look, picture}, 2e-5f, 12,
                                6));
}

TEST_F(OutputBlendTest, WithoutABlendSourceItFailsClearly) {
  State state;
  OutputBlendKernel kernel(queue, state, nullptr, nullptr, nullptr, true);
  const Image look = test::ramp_image(4, 4);
  try {
    // run supplies the look as source, so the blend source is the only input that is absent.
    run(kernel, look);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unable to run kernel kernel_lumidrex_output_blend: no blend source is set");
  }
  // The same kernel object must work once the source is set: the failed run may not leave it
  // unusable.
  kernel.set_blend_source(upload(look));
  EXPECT_NO_THROW(run(kernel, look));
}

}  // namespace
}  // namespace lumidrex
