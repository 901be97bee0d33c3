#include "lumidrex/film/effects/GateWeave.h"

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

struct Weave {
  float scale = 1, x = 0, y = 0, angle = 0;

  void apply(State& state) const {
    state.gate_weave.scale = scale;
    state.gate_weave.translate_x = x;
    state.gate_weave.translate_y = y;
    state.gate_weave.angle = angle;
  }
  nlohmann::json params() const { return {{"scale", scale}, {"x", x}, {"y", y}, {"angle", angle}}; }
};

class GateWeaveTest : public test::FilmKernelTest {};

TEST_F(GateWeaveTest, MatchesNumpyWithOpaqueBlackOutsideTheFrame) {
  // Neutral, a tenth to the right, up, zoomed in, zoomed out (a border on all sides), turned.
  const std::vector<Weave> cases = {{}, {1, 0.1f, 0, 0}, {1, 0, -0.15f, 0}, {0.9f, 0, 0, 0},
                                    {1.1f, 0, 0, 0}, {1, 0, 0, 0.01f}, {0.95f, -0.03f, 0.02f, -0.2f}};
  GateWeaveKernel kernel(queue, State{}, nullptr, nullptr, true);
  EXPECT_TRUE(matches_reference(kernel, "GateWeave_reference.py", cases, {test::ramp_image(32, 18)}, 2e-5f));
  // A source of another size is resampled to the frame first.
  EXPECT_TRUE(matches_reference(kernel, "GateWeave_reference.py", std::vector{cases[6]}, {test::ramp_image(13, 9)}, 2e-5f,
                                32, 18));
}

TEST_F(GateWeaveTest, ATenthToTheRightShowsBlackInTheLastTenth) {
  State state;
  Weave{1, 0.1f, 0, 0}.apply(state);
  GateWeaveKernel kernel(queue, state, nullptr, nullptr, true);
  const Image got = run(kernel, test::constant_image(40, 4, 0.5f, 0.5f, 0.5f, 0.5f));
  for (int x = 0; x < 40; ++x) {
    // Column x shows the source at x / 40 + 0.1; beyond 1 the gate. Column 36 lands on 1 itself.
    if (x == 36) continue;
    const bool outside = x > 36;
    const float* p = got.at(x, 2);
    EXPECT_NEAR(p[0], outside ? 0.0f : 0.5f, 1e-6f) << x;
    EXPECT_NEAR(p[3], outside ? 1.0f : 0.5f, 1e-6f) << x;
  }
}

TEST_F(GateWeaveTest, InPlaceGivesTheSameAsTwoTextures) {
  State state;
  Weave{0.93f, 0.02f, -0.01f, 0.05f}.apply(state);
  const Image source = test::ramp_image(24, 16);
  GateWeaveKernel kernel(queue, state, nullptr, nullptr, true);
  const Image apart = run(kernel, source);
  const auto texture = upload(source);
  kernel.process(texture, texture);
  EXPECT_EQ(download(texture).pixels, apart.pixels);
}

// Runs of eight pixels per work item against one pixel per item, on widths that end inside a
// run and on one that does not. At 1025 and 2049 the last run holds one pixel and the whole runs
// fill work groups exactly, so a launch that leaves that run out is not covered by the groups'
// rounding. The device compiles the two forms apart, so a sampling position may round a few
// steps of 2^-24 otherwise: up to w x 2^-21 texels, which across the ramp's blue step of 0.8
// bounds the difference.
TEST_F(GateWeaveTest, RunsMatchOnePixelPerItem) {
  const std::vector<Weave> cases = {{}, {1, 0.1f, 0, 0}, {1.1f, 0, 0, 0}, {0.95f, -0.03f, 0.02f, -0.2f}};
  for (const auto& [w, h] :
       {std::pair{1281, 721}, std::pair{1920, 1080}, std::pair{1025, 9}, std::pair{2049, 5}}) {
    const Image source = test::ramp_image(w, h, 0.1f, 0.9f);
    for (const Weave& weave : cases) {
      State state;
      weave.apply(state);
      GateWeaveKernel kernel(queue, state, nullptr, nullptr, true);
      const Image runs = run(kernel, source);
      kernel.set_runs(false);
      EXPECT_TRUE(test::images_near(runs, run(kernel, source), 0.8f * static_cast<float>(w) * 0x1p-21f))
          << w << "x" << h << " angle " << weave.angle;
    }
  }
}

}  // namespace
}  // namespace lumidrex
