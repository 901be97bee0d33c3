#include "lumidrex/film/effects/Overscan.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GateTestSupport.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/film/effects/Vignette.h"
#include "lumidrex/film/gate/GateCache.h"
#include "lumidrex/film/gate/GateRepository.h"
#include "lumidrex/gpu/TransformKernel.h"

namespace lumidrex {
namespace {

using test::Image;

const OverscanBundleDefinition& format(const char* id) { return *find_by_id(gate_repository(), fnv1a64(id)); }

TextureDesc picture(std::uint64_t width, std::uint64_t height) {
  TextureDesc desc;
  desc.width = width;
  desc.height = height;
  return desc;
}

// Figures of the built-in formats for a 1920-pixel-wide picture.
TEST(OverscanGeometryTest, BuiltInFormats) {
  const states::Overscan defaults;
  const auto super35 = overscan_geometry(format("film_gates_academy_super_35mm_137"), defaults, picture(1920, 1080));
  EXPECT_EQ(super35.lens, 1.0f);
  EXPECT_EQ(super35.k, 1.0f);
  EXPECT_NEAR(super35.tx, 0.00171f, 5e-6f) << "moves right by 0.00171 of the width";
  EXPECT_NEAR(super35.ty, 0.0f, 1e-7f);

  const auto& super8 = format("film_gates_super_8mm_133");
  EXPECT_NEAR(overscan_geometry(super8, defaults, picture(1920, 1080)).tx, 0.03955f, 5e-6f);
  states::Overscan zoomed_out;
  zoomed_out.lens_zoom.value = 0.0f;
  EXPECT_NEAR(overscan_geometry(super8, zoomed_out, picture(1920, 1080)).lens, 0.80484f, 5e-6f);
  states::Overscan flipped;
  flipped.flip = true;
  const auto mirrored = overscan_geometry(super8, flipped, picture(1920, 1080));
  EXPECT_NEAR(mirrored.tx, -0.03955f, 5e-6f) << "the horizontal offset changes sign";
  EXPECT_EQ(mirrored.ty, overscan_geometry(super8, defaults, picture(1920, 1080)).ty) << "the vertical one does not";

  states::Overscan lying;
  lying.film_orientation = 1;
  lying.offset_x.value = 50.0f;   // 0.25
  lying.offset_y.value = -20.0f;  // -0.1
  const auto turned = overscan_geometry(super8, lying, picture(1080, 1920));
  EXPECT_NEAR(turned.tx, turned.ex * turned.k - 0.1f, 1e-6f) << "offsets exchanged, not negated";
  EXPECT_NEAR(turned.ty, turned.ey + 0.25f, 1e-6f);
}

// A window centred on its canvas with the picture's proportions fills at exactly 1; the
// picture then moves by the user's offset alone.
TEST(OverscanGeometryTest, FillOfExactlyOneGivesKOne) {
  OverscanBundleDefinition centred = format("film_gates_academy_super_35mm_137");
  centred.window = {math::float2{100.0f, 50.0f}, math::float2{10.0f, 5.0f}, math::float2{10.0f, 45.0f},
                    math::float2{90.0f, 45.0f}, math::float2{90.0f, 5.0f}};
  states::Overscan overscan;
  overscan.scale.value = 50.0f;
  overscan.offset_x.value = 20.0f;
  const auto g = overscan_geometry(centred, overscan, picture(160, 80));
  ASSERT_EQ(g.fill, 1.0f);
  EXPECT_EQ(g.k, 1.0f);
  EXPECT_NEAR(g.tx, 0.1f, 1e-6f);
}

class OverscanTest : public test::FilmKernelTest {
 protected:
  void SetUp() override {
    FilmKernelTest::SetUp();
    state.overscan.enabled = true;
    state.overscan.id = "film_gates_academy_super_35mm_137";
  }

  // Registers a listener that records its letter and whether the mask was set when it ran.
  void listen(OverscanKernel& kernel, char letter) {
    kernel.add_listener([this, &kernel, letter] {
      calls.push_back(letter);
      masks.push_back(kernel.get_overscan_mask());
    });
  }

  // Red x / (W - 1), green y / (H - 1), blue 0.5, opaque.
  static Image ramp(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float* p = image.at(x, y);
        p[0] = static_cast<float>(x) / static_cast<float>(w - 1);
        p[1] = static_cast<float>(y) / static_cast<float>(h - 1);
        p[2] = 0.5f;
        p[3] = 1.0f;
      }
    return image;
  }

  State state;
  std::string calls;
  std::vector<std::shared_ptr<TextureHolder>> masks;
};

TEST_F(OverscanTest, WithoutAGateItCopiesExactlyAndCallsNoListener) {
  const Image source = test::random_image(24, 14, 7);
  for (const bool unknown_format : {false, true}) {
    State s = state;
    s.overscan.enabled = unknown_format;
    s.overscan.id = unknown_format ? "film_gates_none" : s.overscan.id;
    OverscanKernel kernel(queue, s, nullptr, nullptr, true);
    listen(kernel, 'A');
    const Image got = run(kernel, source);
    EXPECT_EQ(got.pixels, source.pixels);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(kernel.get_overscan_mask(), nullptr);
  }
}

TEST_F(OverscanTest, WithoutOverscanTheVignetteRunsOnItsOwnState) {
  state.overscan.enabled = false;
  state.vignette_options.enabled = true;
  state.vignette_options.exposure.value = -1.5f;
  const Image source = test::random_image(24, 14, 8);
  OverscanKernel kernel(queue, state, nullptr, nullptr, true);
  VignetteKernel vignette(queue, state, nullptr, nullptr, true);
  EXPECT_EQ(run(kernel, source).pixels, run(vignette, source).pixels);
}

// Default Super 35mm settings: lens 1, k 1; the picture moves right by 0.00171 of its width
// (read back through the bilinear ramp), keeps its size, and the gate is laid over it.
TEST_F(OverscanTest, DefaultSuper35MovesThePictureAndLaysTheGate) {
  OverscanKernel kernel(queue, state, nullptr, nullptr, true);
  listen(kernel, 'A');
  listen(kernel, 'B');
  listen(kernel, 'C');
  const int w = 64, h = 36;
  for (const bool flip : {false, true}) {
    calls.clear();
    masks.clear();
    State s = state;
    s.overscan.flip = flip;
    kernel.set_state(s);
    const Image got = run(kernel, ramp(w, h));
    ASSERT_EQ(got.width, w);
    ASSERT_EQ(got.height, h);
    const double shift = flip ? -0.001708984 : 0.001708984;  // (620 + 3490) / 2 / 4096 - 0.5
    for (int y = 8; y < 28; ++y)
      for (int x = 16; x < 48; ++x) {
        const double texel = (x / double(w - 1) - shift) * w - 0.5;  // where the linear read lands
        ASSERT_NEAR(got.at(x, y)[0], texel / (w - 1), 2e-5) << x << ", " << y << " flip " << flip;
      }
    EXPECT_LT(got.at(1, h / 2)[0] + got.at(1, h / 2)[1], 0.2f) << "the gate's dark border on the left";

    EXPECT_EQ(calls, "ABC") << "every listener once, in order";
    ASSERT_EQ(masks.size(), 3u);
    for (const auto& mask : masks) EXPECT_EQ(mask, kernel.get_overscan_mask()) << "set before the listeners run";
    const Image mask = download(kernel.get_overscan_mask());
    ASSERT_EQ(mask.width, w);
    ASSERT_EQ(mask.height, h);
    EXPECT_EQ(mask.at(w / 2, h / 2)[0], 1.0f) << "film shows in the window";
    float lowest = 1.0f;
    for (std::size_t i = 0; i < mask.pixels.size(); i += 4) lowest = std::min(lowest, mask.pixels[i]);
    EXPECT_LT(lowest, 0.5f) << "perforation holes";
  }
}

// Lens zoom 70 of 0..100 with Super 35mm on a 64-pixel-wide picture: the minimum is the smaller
// of z and 1 / z, z = 64 / 2870 x (1 + sqrt(0.00170898)), and the lens 1 + (minimum - 1) x 0.3.
// The picture shrinks about the window's centre; above and below it opaque black shows in the window.
TEST_F(OverscanTest, LensZoomShrinksThePictureAboutTheCentre) {
  state.overscan.lens_zoom.value = 70.0f;
  OverscanKernel kernel(queue, state, nullptr, nullptr, true);
  const int w = 64, h = 36;
  const Image got = run(kernel, ramp(w, h));
  const double z = 64.0 / 2870.0 * (1.0 + std::sqrt(0.001708984));
  const double lens = 1.0 + (std::min(z, 1.0 / z) - 1.0) * 0.3;
  const double shift = 0.001708984;
  for (int y = 10; y < 26; ++y)
    for (int x = 16; x < 48; ++x) {
      const double u = (x / double(w - 1) - shift - 0.5) / lens + 0.5;
      const double v = (y / double(h - 1) - 0.5) / lens + 0.5;
      ASSERT_NEAR(got.at(x, y)[0], (u * w - 0.5) / (w - 1), 2e-5) << x << ", " << y;
      ASSERT_NEAR(got.at(x, y)[1], (v * h - 0.5) / (h - 1), 2e-5) << x << ", " << y;
    }
  // Rows 2 to 4 read above the picture (v x h below -1): black, inside the window.
  for (int y = 2; y <= 4; ++y)
    for (int x = 16; x < 48; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(got.at(x, y)[c], 0.0f) << x << ", " << y;
}

TEST_F(OverscanTest, VignetteUnderTheGateFollowsTheWindow) {
  state.vignette_options.enabled = true;
  state.vignette_options.exposure.value = -2.0f;
  state.vignette_options.gradient.first.value = 30.0f;
  OverscanKernel kernel(queue, state, nullptr, nullptr, true);
  const Image source = ramp(64, 36);
  const Image got = run(kernel, source);

  // The picture moved as the transform kernel moves it, then the vignette with its centre
  // moved by twice the window's offset (lens 1 leaves the gradient).
  const auto moved = test::texture(queue, 64, 36);
  TransformKernel::Options placement;
  placement.x = -0.001708984f;
  TransformKernel(queue, placement, upload(source), moved, true).process();
  State shifted = state;
  shifted.vignette_options.position.coord(0) += 2.0f * 0.001708984f;
  VignetteKernel vignette(queue, shifted, moved, nullptr, true);
  const Image want = run(vignette, download(moved));
  for (int y = 8; y < 28; ++y)
    for (int x = 16; x < 48; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(got.at(x, y)[c], want.at(x, y)[c], 1e-5f) << x << ", " << y;
}

TEST_F(OverscanTest, HorizontalFilmComesBackInItsOwnOrientationAndSize) {
  state.overscan.film_orientation = 1;
  OverscanKernel kernel(queue, state, nullptr, nullptr, true);
  const Image got = run(kernel, ramp(40, 24));
  EXPECT_EQ(got.width, 40);
  EXPECT_EQ(got.height, 24);
  ASSERT_NE(kernel.get_overscan_mask(), nullptr);
  EXPECT_EQ(kernel.get_overscan_mask()->get_width(), 40u);
  EXPECT_EQ(kernel.get_overscan_mask()->get_height(), 24u);
  // The picture's own orientation: red still grows to the right in the middle row.
  EXPECT_LT(got.at(16, 12)[0], got.at(24, 12)[0]);
  EXPECT_LT(got.at(20, 8)[1], got.at(20, 16)[1]);
}

TEST_F(OverscanTest, ARegionReturnsOnlyItsWindow) {
  OverscanKernel kernel(queue, state, nullptr, nullptr, true);
  const float window[4] = {0.25f, 0.25f, 0.5f, 0.5f};
  kernel.set_mask(test::texture(queue, 1, 1, window));
  const Image got = run(kernel, ramp(32, 18));
  EXPECT_EQ(got.width, 32);
  EXPECT_EQ(got.height, 18);
  ASSERT_NE(kernel.get_overscan_mask(), nullptr);
  EXPECT_EQ(kernel.get_overscan_mask()->get_width(), 32u);
  EXPECT_EQ(kernel.get_overscan_mask()->get_height(), 18u);
  // The window sits in the middle of the 64 x 36 frame, inside the gate's opening.
  EXPECT_EQ(download(kernel.get_overscan_mask()).at(16, 9)[0], 1.0f);
}

// One pass against the separate kernels (transform, vignette, assembly, crops, two overlays)
// over a table of looks: frame and mask within float rounding, the gate cache seeded alike.
// The separate overlays read the picture and the layer bilinearly at texel centres in normalised
// coordinates, whose rounding (up to w x 2^-24 texels, 1.1e-4 at 1920) mixes in that much of a
// neighbour; the one pass reads the texel itself. On a random picture (neighbours up to 1
// apart) that bounds the difference.
TEST_F(OverscanTest, OnePassMatchesTheSeparateKernels) {
  struct Look {
    const char* name;
    std::function<void(State&)> set;
  };
  const std::vector<Look> looks = {
      {"default super 35", [](State&) {}},
      {"super 8 flipped, lens zoom 0, vignette",
       [](State& s) {
         s.overscan.id = "film_gates_super_8mm_133";
         s.overscan.flip = true;
         s.overscan.lens_zoom.value = 0.0f;
         s.vignette_options.enabled = true;
         s.vignette_options.exposure.value = -2.0f;
       }},
      {"ultra 16 lying, offsets, vignette",
       [](State& s) {
         s.overscan.id = "film_gates_ultra_16mm_185";
         s.overscan.film_orientation = 1;
         s.overscan.offset_x.value = 30.0f;
         s.overscan.offset_y.value = -20.0f;
         s.vignette_options.enabled = true;
         s.vignette_options.ratio.value = 80.0f;
       }},
      {"65mm scaled up, exposure, defocus",
       [](State& s) {
         s.overscan.id = "film_gates_ultra_panavision_65mm_276";
         s.overscan.scale.value = 60.0f;
         s.overscan.exposure = -1.0f;
         s.overscan.gate_defocus.value = 40.0f;
       }},
      {"standard 16, strips off", [](State& s) {
         s.overscan.id = "film_gates_standard_16mm_137";
         s.overscan.perforation_mode = 2;
       }},
  };
  for (const auto& [w, h] : {std::pair{1281, 721}, std::pair{1920, 1080}}) {
    const float kRounding = static_cast<float>(w) * 0x1p-24f * 1.1f;
    const Image source = test::random_image(w, h, 17);
    for (const Look& look : looks) {
      State s = state;
      look.set(s);
      const auto render = [&](bool one_pass) {
        OverscanKernel kernel(queue, s, nullptr, nullptr, true);
        kernel.set_one_pass(one_pass);
        gates_cache_instance()->seed(5);
        const Image frame = run(kernel, source);
        const auto mask = kernel.get_overscan_mask();
        EXPECT_NE(mask, nullptr) << "a gate is drawn";
        return std::pair{frame, mask ? download(mask) : Image(1, 1)};
      };
      const auto [want_frame, want_mask] = render(false);
      const auto [frame, mask] = render(true);
      const std::string name = std::to_string(w) + "x" + std::to_string(h) + " " + look.name;
      EXPECT_TRUE(test::images_near(frame, want_frame, kRounding)) << name;
      EXPECT_TRUE(test::images_near(mask, want_mask, kRounding)) << name;
    }
  }
}

// Switched off, or left without a gate, the masked kernels must not keep the last gate's mask.
TEST_F(OverscanTest, AMaskIsDroppedWhenNoGateFollows) {
  OverscanKernel kernel(queue, state, nullptr, nullptr, true);
  listen(kernel, 'A');
  run(kernel, ramp(32, 18));
  ASSERT_NE(kernel.get_overscan_mask(), nullptr);
  State off = state;
  off.overscan.enabled = false;
  kernel.set_state(off);
  EXPECT_EQ(calls, "AA");
  EXPECT_EQ(kernel.get_overscan_mask(), nullptr);
  EXPECT_EQ(masks.back(), nullptr);

  kernel.set_state(state);
  run(kernel, ramp(32, 18));
  State missing = state;
  missing.overscan.gate_shape_id = "film_gate_not_there";
  kernel.set_state(missing);
  const Image source = ramp(32, 18);
  EXPECT_EQ(run(kernel, source).pixels, source.pixels);
  EXPECT_EQ(calls, "AAAA");
  EXPECT_EQ(kernel.get_overscan_mask(), nullptr);
}

}  // namespace
}  // namespace lumidrex
