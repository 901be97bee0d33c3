#include "lumidrex/film/effects/FalseColors.h"

#include <array>

#include "FilmKernelFixture.h"
#include "lumidrex/state/PipelineSettings.h"

namespace lumidrex {
namespace {

using test::Image;

// The palette as published, zone by zone.
constexpr std::array<std::array<float, 3>, 16> kPalette = {{{0.28f, 0.16f, 0.31f}, {0.16f, 0.36f, 0.53f},
                                                            {0.22f, 0.48f, 0.61f}, {0.30f, 0.59f, 0.65f},
                                                            {0.42f, 0.60f, 0.63f}, {0.51f, 0.55f, 0.48f},
                                                            {0.48f, 0.70f, 0.35f}, {0.59f, 0.64f, 0.59f},
                                                            {0.84f, 0.53f, 0.50f}, {0.87f, 0.66f, 0.64f},
                                                            {0.85f, 0.86f, 0.78f}, {0.95f, 0.93f, 0.52f},
                                                            {1.00f, 0.97f, 0.33f}, {0.95f, 0.65f, 0.23f},
                                                            {0.93f, 0.27f, 0.18f}, {0.80f, 0.10f, 0.05f}}};

// The zone whose colour the pixel carries, or -1.
int zone_of(const float* pixel) {
  for (int k = 0; k < 16; ++k)
    if (pixel[0] == kPalette[k][0] && pixel[1] == kPalette[k][1] && pixel[2] == kPalette[k][2]) return k;
  return -1;
}

// Restores the process-wide flip code after a test.
struct OverlayType {
  explicit OverlayType(int type) { set_false_colors_overlay_type(type); }
  ~OverlayType() { set_false_colors_overlay_type(0); }
};

class FalseColorsTest : public test::FilmKernelTest {};

TEST_F(FalseColorsTest, GreyRampAndColoursMatchTheNumpyZoneMap) {
  // A grey ramp past both ends, the published cases, then colours; alpha kept.
  Image greys(27, 2);
  const std::array<float, 9> exact = {0.0f, 0.5f, 1.0f, 1.2f, -0.5f, 7.4f / 15, 0.99f, 0.9999f, 2.0f};
  for (int x = 0; x < 27; ++x) {
    const float ramp = -0.1f + 1.3f * x / 26;
    const float fixed = exact[x % exact.size()];
    for (int c = 0; c < 3; ++c) {
      greys.at(x, 0)[c] = ramp;
      greys.at(x, 1)[c] = fixed;
    }
    greys.at(x, 0)[3] = 0.3f;
    greys.at(x, 1)[3] = 1.0f;
  }
  const Image image = test::stacked({greys, test::ramp_image(27, 9, -0.2f, 1.3f)});
  FalseColorsKernel kernel(queue, {false}, nullptr, nullptr, true);
  EXPECT_TRUE(matches_reference(kernel, "FalseColors_reference.py", nlohmann::json::object(), {image}, 0.0f));
}

TEST_F(FalseColorsTest, PublishedLumasTakeTheirZones) {
  struct Case {
    float grey;
    int zone;
  };
  // White is zone 15 although a plain float dot product of its weights gives 0.99999994.
  const std::vector<Case> cases = {{0.0f, 0}, {0.5f, 7}, {1.0f, 15}, {1.2f, 15}, {-0.3f, 0}};
  FalseColorsKernel kernel(queue, {false}, nullptr, nullptr, true);
  for (const Case& c : cases) {
    const Image got = run(kernel, test::constant_image(2, 2, c.grey, c.grey, c.grey, 0.25f));
    EXPECT_EQ(zone_of(got.at(1, 1)), c.zone) << c.grey;
    EXPECT_EQ(got.at(1, 1)[3], 0.25f) << c.grey;
  }
  EXPECT_EQ(kernel.get_levels(), 16);
  EXPECT_EQ(kernel.get_palette()->get_length(), 192u);
}

TEST_F(FalseColorsTest, FlipCodesMirrorBothLegendImages) {
  struct Case {
    int type;
    bool h, v;
  };
  for (const Case& c : {Case{0, false, false}, Case{999, true, false}, Case{1000, false, true}, Case{998, false, false}}) {
    const OverlayType type(c.type);
    FalseColorsKernel kernel(queue, nullptr, nullptr, true);
    for (const OverlayKernel* overlay : std::vector<const OverlayKernel*>{&kernel, kernel.get_scale_overlay().get()}) {
      EXPECT_EQ(overlay->get_overlay_options().is_h_flipped, c.h) << c.type;
      EXPECT_EQ(overlay->get_overlay_options().is_v_flipped, c.v) << c.type;
      EXPECT_EQ(overlay->get_overlay_options().opacity, 1.0f);
      EXPECT_EQ(overlay->get_resample_mode(), 1);
    }
  }
  EXPECT_TRUE(FalseColorsKernel::Options::from(State{}.output.false_colors).scale_enabled);
}

// A 384x216 frame takes the legend at a tenth: the strip covers columns 16 to 22 and rows 15
// to 200, the panel columns 0 to 16 and rows 10 to 205.
TEST_F(FalseColorsTest, TheLegendShowsTheZonesFromWhiteToBlack) {
  const Image grey = test::constant_image(384, 216, 0.5f, 0.5f, 0.5f, 0.3f);
  struct Case {
    int type;
    int strip_x;
    bool white_on_top;
  };
  for (const Case& c : {Case{0, 19, true}, Case{1000, 19, false}, Case{999, 365, true}}) {
    const OverlayType type(c.type);
    FalseColorsKernel kernel(queue, nullptr, nullptr, true);
    const Image got = run(kernel, grey);
    // Beyond the legend, zone 7 clamped to alpha 1 by the strip's pass.
    EXPECT_EQ(zone_of(got.at(200, 100)), 7) << c.type;
    EXPECT_EQ(got.at(200, 100)[3], 1.0f) << c.type;
    EXPECT_EQ(zone_of(got.at(c.type == 999 ? 19 : 365, 100)), 7) << c.type;
    // Down the strip the zones fall (or rise, mirrored) one by one, from 14 (white decodes
    // to 255/256) to 0. Mirrored, frame row y shows legend row 216 - y.
    const int first = c.white_on_top ? 16 : 17, last = first + 183;
    const int top = zone_of(got.at(c.strip_x, first)), bottom = zone_of(got.at(c.strip_x, last));
    EXPECT_EQ(c.white_on_top ? top : bottom, 14) << c.type;
    EXPECT_EQ(c.white_on_top ? bottom : top, 0) << c.type;
    int previous = top;
    for (int y = first + 1; y <= last; ++y) {
      const int zone = zone_of(got.at(c.strip_x, y));
      EXPECT_LE(std::abs(zone - previous), 1) << c.type << " row " << y;
      EXPECT_TRUE(c.white_on_top ? zone <= previous : zone >= previous) << c.type << " row " << y;
      previous = zone;
    }
    // The panel: grey 127 at alpha 129 (decoded as / 256) over the zone colour.
    const int panel_x = c.type == 999 ? 378 : 5;
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(got.at(panel_x, 100)[ch], kPalette[7][ch] + (127.0f / 256 - kPalette[7][ch]) * (129.0f / 256), 1e-4f)
          << c.type;
    // The sub-kernels let go of the frame.
    EXPECT_FALSE(kernel.get_scale_overlay()->get_destination());
  }
}

TEST_F(FalseColorsTest, WithoutTheLegendTheSourceAlphaSurvives) {
  FalseColorsKernel kernel(queue, nullptr, nullptr, true);
  kernel.set_options({false});
  const Image got = run(kernel, test::constant_image(384, 216, 0.5f, 0.5f, 0.5f, 0.3f));
  EXPECT_EQ(zone_of(got.at(19, 100)), 7);
  EXPECT_EQ(got.at(19, 100)[3], 0.3f);
}

}  // namespace
}  // namespace lumidrex
