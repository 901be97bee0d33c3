// The folded passes of halation, bloom, their mixer and the CA reduction against their stage
// passes (each pass on a work texture of its own, as the stage tests check them against numpy
// and OpenCV), over a table of looks at 1281x721, 1920x1080 and 3840x2160.

#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string_view>
#include <vector>

#include "StageCapture.h"
#include "lumidrex/film/effects/Bloom.h"
#include "lumidrex/film/effects/CAReduction.h"
#include "lumidrex/film/effects/Halation.h"
#include "lumidrex/film/effects/HalationBloomMixer.h"
#include "lumidrex/film/effects/WhiteBalance.h"
#include "lumidrex/film/processor/FusedPass.h"

namespace lumidrex {
namespace {

using test::Image;

// Soft gradients and discs of colour, a fine texture, highlights above 1 (spots, a bar and a
// block) and alpha below 1.
Image picture(int width, int height) {
  Image image(width, height);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::normal_distribution<float> fine(0.0f, 0.01f);
  for (int y = 0; y < height; ++y) {
    const float v = static_cast<float>(y) / static_cast<float>(height - 1);
    for (int x = 0; x < width; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(width - 1);
      const float disc = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.6f) * (v - 0.6f)) * 20.0f);
      float* p = image.at(x, y);
      p[0] = std::max(0.0f, 0.15f + 0.5f * u * (1.0f - v) + 0.4f * disc + fine(rng));
      p[1] = std::max(0.0f, 0.1f + 0.4f * v + 0.2f * disc + fine(rng));
      p[2] = std::max(0.0f, 0.3f - 0.2f * u + 0.5f * disc * v + fine(rng));
      p[3] = 0.5f + 0.5f * u;
    }
  }
  const auto fill = [&](int x0, int y0, int w, int h, float r, float g, float b) {
    for (int y = y0; y < std::min(y0 + h, height); ++y)
      for (int x = x0; x < std::min(x0 + w, width); ++x) {
        float* p = image.at(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
      }
  };
  for (int i = 0; i < 60; ++i)
    fill(static_cast<int>(unit(rng) * width), static_cast<int>(unit(rng) * height), 3, 3, 1.1f, 1.05f, 0.9f);
  fill(width / 2, height / 3, width / 60 + 2, 3, 1.4f, 0.9f, 0.6f);
  fill(width / 8, height * 3 / 4, width / 3, 4, 0.9f, 0.9f, 0.85f);
  fill(width * 5 / 8, height / 8, width / 5, height / 4, 0.95f, 0.85f, 0.7f);
  return image;
}

// Bright and dark bands with a red fringe on the dark side and a cyan one on the bright side of
// each vertical edge, and a blue/yellow pair along each horizontal one.
Image fringes(int width, int height) {
  Image image(width, height);
  const int band = std::max(width / 12, 8), rows = std::max(height / 6, 8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float* p = image.at(x, y);
      const bool bright = ((x / band) + (y / rows)) % 2 == 1;
      const float v = bright ? 0.95f : 0.08f;
      p[0] = p[1] = p[2] = v;
      const int dx = x % band, dy = y % rows;
      if (dx == band - 2 || dx == band - 1) p[0] = 0.9f, p[1] = 0.15f, p[2] = 0.15f;
      if (dx == 0 || dx == 1) p[0] = 0.35f, p[1] = 1.0f, p[2] = 1.0f;
      if (dy == rows - 1) p[0] = 0.2f, p[1] = 0.25f, p[2] = 0.95f;
      if (dy == 0) p[0] = 0.95f, p[1] = 0.9f, p[2] = 0.2f;
      p[3] = 1.0f;
    }
  return image;
}

// The folded passes compute what the stage passes do, but in other kernels: the program is
// built with unsafe math, so each kernel rounds its floats its own way (vector exp2 and log2,
// fused multiply-adds). Where a work texture of the stage passes held half floats, such a float
// step now and then rounds a value to the neighbouring half float, and that step (4.9e-4 at 1,
// 9.8e-4 at 2) travels on; the fast blur rounds to half floats between its passes in both
// forms. So: every value within `worst` of the stage passes' and all but a `share` of them
// within float rounding (1e-5, relative above 1).
struct Bounds {
  double worst, share;
};
// Halation and bloom hold most of their maps in half floats: one half-float step of values up
// to 2, and a few values in ten thousand.
constexpr Bounds kLightBounds{1e-3, 5e-4};
// The CA reduction's maps keep the frame's float format but for the edge map: its half-float
// step moves a few values of the fringe path, whose curves are up to four times as steep.
constexpr Bounds kCABounds{2e-3, 1e-5};

::testing::AssertionResult near_stages(const Image& folded, const Image& stages, const Bounds& bounds) {
  if (folded.pixels.size() != stages.pixels.size()) return ::testing::AssertionFailure() << "sizes differ";
  double worst = 0.0;
  std::size_t at = 0, beyond = 0;
  for (std::size_t i = 0; i < folded.pixels.size(); ++i) {
    const double a = folded.pixels[i], b = stages.pixels[i];
    const double diff = std::fabs(a - b);
    if (!(diff <= worst)) {
      worst = std::isnan(diff) ? INFINITY : diff;
      at = i;
    }
    if (!(diff <= 1e-5 * std::max(1.0, std::fabs(b)))) ++beyond;
  }
  const double share = static_cast<double>(beyond) / static_cast<double>(folded.pixels.size());
  if (worst <= bounds.worst && share <= bounds.share) return ::testing::AssertionSuccess();
  const std::size_t pixel = at / 4;
  return ::testing::AssertionFailure() << "worst at pixel (" << pixel % static_cast<std::size_t>(folded.width) << ", "
                                       << pixel / static_cast<std::size_t>(folded.width) << ") channel " << at % 4
                                       << ": " << folded.pixels[at] << " against " << stages.pixels[at] << "; "
                                       << beyond << " values beyond float rounding";
}

struct Size {
  int width, height;
};
void PrintTo(const Size& size, std::ostream* out) { *out << size.width << "x" << size.height; }

// Each frame size a test of its own, so that a parallel test run spreads them.
class FoldedPassesTest : public test::FilmKernelTest, public ::testing::WithParamInterface<Size> {
 protected:
  template <class K>
  std::pair<Image, Image> both(const State& state, const Image& source) {
    K folded(queue, state, nullptr, nullptr, true);
    K stages(queue, state, nullptr, nullptr, true);
    stages.set_stage_passes(true);
    return {run(folded, source), run(stages, source)};
  }
};

enum class Effect { halation, bloom, mixer };

struct LightLook {
  const char* name;
  Effect effect;
  std::function<void(State&)> set;
  bool at_4k = true;  // the mixer's single flags once at 3840x2160 would only repeat its mixing
};

// Halation alone: the defaults (no smoothing, one blur scale; at 3840x2160 the maps are half
// the frame's size), and a smoothed, wide and strong look in its mask view at 600 rows whose red
// radius takes the blur's reduced copy while green stays at full size. Bloom alone: the
// defaults, and a strong look in its mask view at 500 rows with a reduced edge blur. The mixer:
// halation only, bloom only, and both under each pair of mask views (blue compensation makes
// the halation's difference negative in places), both with the halation smoothed, and both at
// working sizes that differ (their inputs read apart); at 3840x2160 both without and with both
// mask views.
const std::vector<LightLook>& light_looks() {
  static const std::vector<LightLook> looks = {
      {"halation", Effect::halation, [](State&) {}},
      {"halation smoothed", Effect::halation,
       [](State& s) {
         auto& h = s.halation_options;
         h.basic_size = 600;
         h.smoothness.value = 60;
         h.local_diffusion.value = 100;
         h.power.value = 70;
         h.blue_compensation.value = 40;
         h.exposure.low.value = 10;
         h.mask_view.mode = true;
       }},
      {"bloom", Effect::bloom, [](State&) {}},
      {"bloom strong", Effect::bloom,
       [](State& s) {
         auto& b = s.bloom_options;
         b.basic_size = 500;
         b.bloom.diffusion_amount.value = 100;
         b.edges_mask.edge_radius = 30;
         b.falloff.value = 80;
         b.saturation.value = 40;
         b.mask_view.mode = true;
       }},
      {"mixer, halation only", Effect::mixer, [](State& s) { s.halation_options.enabled = true; }, false},
      {"mixer, bloom only", Effect::mixer, [](State& s) { s.bloom_options.enabled = true; }, false},
      {"mixer, both", Effect::mixer, [](State&) {}},
      {"mixer, both, bloom mask view", Effect::mixer, [](State& s) { s.bloom_options.mask_view.mode = true; },
       false},
      {"mixer, both, halation mask view", Effect::mixer,
       [](State& s) { s.halation_options.mask_view.mode = true; }, false},
      {"mixer, both mask views", Effect::mixer,
       [](State& s) { s.bloom_options.mask_view.mode = s.halation_options.mask_view.mode = true; }},
      {"mixer, both, halation smoothed", Effect::mixer, [](State& s) { s.halation_options.smoothness.value = 60; },
       false},
      {"mixer, both at their own working sizes", Effect::mixer, [](State& s) { s.halation_options.basic_size = 600; },
       false},
  };
  return looks;
}

TEST_P(FoldedPassesTest, HalationBloomAndMixerEqualTheirStagePasses) {
  const Size size = GetParam();
  const Image source = picture(size.width, size.height);
  for (const LightLook& look : light_looks()) {
    if (size.width == 3840 && !look.at_4k) continue;
    State state;
    if (look.effect == Effect::mixer) {
      const bool only = std::string_view(look.name).find("only") != std::string_view::npos;
      state.halation_options.enabled = state.bloom_options.enabled = !only;
      state.halation_options.blue_compensation.value = 40;
    }
    look.set(state);
    const auto [folded, stages] = look.effect == Effect::halation ? both<HalationKernel>(state, source)
                                  : look.effect == Effect::bloom  ? both<FilmBloomKernel>(state, source)
                                                                  : both<HalationBloomMixer>(state, source);
    EXPECT_TRUE(near_stages(folded, stages, kLightBounds)) << look.name;
  }
}

// CA reduction looks: the defaults (the frame analysed at 720 rows), the strongest look (blur
// radius 6, averaging size 4) and a light one at 400 rows (radius 1.2, averaging size 2).
State ca_look(int look) {
  State state;
  auto& ca = state.input.ca_reduction;
  ca.enabled = true;
  if (look == 1) ca.amount.value = ca.details.value = 100.0f;
  if (look == 2) {
    ca.basic_size = 400;
    ca.amount.value = 30.0f;
    ca.details.value = 20.0f;
  }
  state.input.wb.temperature.value = 30.0f;
  state.input.wb.tint.value = -20.0f;
  return state;
}

// On bands with coloured fringes.
TEST_P(FoldedPassesTest, CAReductionEqualsItsStagePasses) {
  const Size size = GetParam();
  const Image source = fringes(size.width, size.height);
  for (int look = 0; look < 3; ++look) {
    const auto [folded, stages] = both<CAReductionKernel>(ca_look(look), source);
    EXPECT_TRUE(near_stages(folded, stages, kCABounds)) << "look " << look;
  }
}

// In a chain the final mix is the first step of the fused pass after it: alone, and followed by
// white balance (against the stage passes, then the white balance kernel alone).
TEST_P(FoldedPassesTest, CAReductionStepOfTheFusedPassEqualsItsStagePasses) {
  const Size size = GetParam();
  const Image source = fringes(size.width, size.height);
  for (int look = 0; look < 3; ++look)
    for (const bool then_white_balance : {false, true}) {
      const State state = ca_look(look);
      const auto ca = std::make_shared<CAReductionKernel>(queue, state, nullptr, nullptr, true);
      const auto wb = std::make_shared<WBKernel>(queue, state, nullptr, nullptr, true);
      FusedPass pass(queue, true);
      pass.set_kernels(then_white_balance ? std::vector<std::shared_ptr<Kernel>>{ca, wb}
                                          : std::vector<std::shared_ptr<Kernel>>{ca});
      const Image fused = run(pass, source);
      CAReductionKernel stage_passes(queue, state, nullptr, nullptr, true);
      stage_passes.set_stage_passes(true);
      Image stages = run(stage_passes, source);
      if (then_white_balance) stages = run(*wb, stages);
      EXPECT_TRUE(near_stages(fused, stages, kCABounds)) << "look " << look << (then_white_balance ? ", white balance" : "");
    }
}

// On an 8-bit frame, which the buffer passes do not take, the fused pass runs the reduction
// alone (its stage passes) and then its other steps in place.
using FoldedCAOnBytesTest = test::FilmKernelTest;
TEST_F(FoldedCAOnBytesTest, FusedPassRunsTheReductionAloneFirst) {
  const State state = ca_look(0);
  const auto bytes = [&](const Image& image) {
    TextureDesc desc;
    desc.width = static_cast<std::uint64_t>(image.width);
    desc.height = static_cast<std::uint64_t>(image.height);
    desc.pixel_format = TextureDesc::PixelFormat::uint8;
    const auto out = TextureHolder::Make(queue, desc);
    PassKernel(queue, upload(image), out, true).process();
    return out;
  };
  const Image picture = fringes(320, 180);
  const auto source = bytes(picture), fused = bytes(picture), ca_alone = bytes(picture), staged = bytes(picture);
  const auto ca = std::make_shared<CAReductionKernel>(queue, state, nullptr, nullptr, true);
  const auto wb = std::make_shared<WBKernel>(queue, state, nullptr, nullptr, true);
  FusedPass pass(queue, true);
  pass.set_kernels({ca, wb});
  pass.process(source, fused);
  CAReductionKernel stage_passes(queue, state, nullptr, nullptr, true);
  stage_passes.set_stage_passes(true);
  stage_passes.process(source, ca_alone);
  wb->process(ca_alone, staged);
  const Image got = download(fused), want = download(staged);
  EXPECT_TRUE(test::images_near(got, want, 1.0f / 255.0f + 1e-6f));
  EXPECT_FALSE(test::images_near(got, download(source), 1.0f / 255.0f)) << "the look changes the frame";
}

INSTANTIATE_TEST_SUITE_P(Frames, FoldedPassesTest,
                         ::testing::Values(Size{1281, 721}, Size{1920, 1080}, Size{3840, 2160}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace lumidrex
