// Film grain: the canvas scale, pre-blur radius and grain texture size; the overlay pass against
// numpy; the grain's statistics measured by numpy; the visible-frame mask.

#include "lumidrex/film/effects/FilmGrain.h"

#include <cmath>

#include "FilmKernelFixture.h"
#include "GrainStatistics.h"

namespace lumidrex {
namespace {

using test::Image;

constexpr CommandEncoder::Size kNoLimit{1u << 20, 1u << 20, 1};

TextureDesc frame_desc(std::uint64_t width, std::uint64_t height) {
  TextureDesc desc;
  desc.width = width;
  desc.height = height;
  return desc;
}

TEST(FilmGrainSizes, CanvasScaleRadiusAndGrainTextureOfTheDefaultCanvas) {
  const states::Grain grain;
  const auto& canvas = grain.canvas_size;
  const float hd = FilmGrainKernel::canvas_scale(1920, 1080, canvas);
  const float uhd = FilmGrainKernel::canvas_scale(3840, 2160, canvas);
  EXPECT_FLOAT_EQ(hd, 2.8703704f);
  EXPECT_NEAR(uhd, 1.4352f, 1e-4f);
  EXPECT_FLOAT_EQ(FilmGrainKernel::canvas_scale(5200, 3100, canvas), 1.0f);
  EXPECT_NEAR(FilmGrainKernel::grain_radius(grain, hd), 0.45884f, 1e-5f);

  const struct {
    TextureDesc frame;
    float e;
    CommandEncoder::Size limit;
    std::uint64_t width, height;
  } sizes[] = {
      {frame_desc(1920, 1080), hd, kNoLimit, 5511, 3100},
      {frame_desc(3840, 2160), uhd, kNoLimit, 5511, 3100},
      {frame_desc(5200, 3100), 1.0f, kNoLimit, 5200, 3100},  // a frame of the canvas's size
      {frame_desc(1920, 1080), hd, {4096, 2048, 1}, 4096, 2048},  // capped at the device limit per axis
  };
  for (const auto& s : sizes) {
    const TextureDesc desc = FilmGrainKernel::grain_texture_desc(s.frame, s.e, s.limit);
    EXPECT_EQ(desc.width, s.width) << s.frame.width;
    EXPECT_EQ(desc.height, s.height) << s.frame.width;
    EXPECT_EQ(desc.type, TextureDesc::Type::texture2d);
  }
}

// A frame that is a window of a larger full frame takes the canvas scale of the full frame.
TEST(FilmGrainSizes, CanvasScaleOfAWindowIsThatOfItsFullFrame) {
  const auto& canvas = states::Grain{}.canvas_size;
  // Half of a 3840 x 2160 frame each way: the 4K scale.
  EXPECT_NEAR(FilmGrainKernel::canvas_scale(1920, 1080, canvas, 0.5f, 0.5f), 1.4352f, 1e-4f);
  // Half as high only: the width's ratio, 5200 / 1920, now the larger.
  EXPECT_FLOAT_EQ(FilmGrainKernel::canvas_scale(1920, 1080, canvas, 1.0f, 0.5f), 5200.0f / 1920.0f);
  EXPECT_FLOAT_EQ(FilmGrainKernel::canvas_scale(1920, 1080, canvas, 1.0f, 1.0f), 2.8703704f);
}

TEST(FilmGrainSizes, SettingsAtTheEndsOfTheirRanges) {
  const float e = 2.8703704f;
  const float base = FilmGrainKernel::grain_radius(states::Grain{}, e);  // c 4.075, f 0.2
  const auto radius = [&](auto&& change) {
    states::Grain grain;
    change(grain);
    return FilmGrainKernel::grain_radius(grain, e);
  };
  EXPECT_NEAR(radius([](auto& g) { g.resolution_factor.value = 100; }) / base, 0.1 / 4.075, 1e-5);
  EXPECT_NEAR(radius([](auto& g) { g.resolution_factor.value = 0; }) / base, 16 / 4.075, 1e-5);
  EXPECT_NEAR(radius([](auto& g) { g.resolution_type = 1; }) / base, 1.2 / 1.6, 1e-6);
  EXPECT_NEAR(radius([](auto& g) { g.scale.value = 48; }) / base, 2.0, 1e-6);  // d = 2
  EXPECT_NEAR(radius([](auto& g) { g.amount.value = 0; }) / base, 0.05 / (0.3 * 0.04 + 0.7 * 0.2 + 0.05), 1e-5);
  // Outside the ranges the radius is 0, never negative.
  EXPECT_EQ(radius([](auto& g) { g.resolution_factor.value = 110; }), 0.0f);

  states::Grain grain;
  auto options = FilmGrainGenerator::options_of(grain);
  EXPECT_EQ(options.is_clustered, 1u);
  EXPECT_EQ(options.colored, 1u);
  EXPECT_FLOAT_EQ(options.scale, 1.0f);
  EXPECT_FLOAT_EQ(options.color, 0.5f);
  EXPECT_FLOAT_EQ(options.cluster_size, 1.6f);
  EXPECT_FLOAT_EQ(options.rotation, 1.0f);
  grain.scale.value = 48;
  grain.is_clustered = false;
  grain.color.value = 0;
  grain.cluster_size = 2.5f;
  options = FilmGrainGenerator::options_of(grain);
  EXPECT_FLOAT_EQ(options.scale, 1.4f);
  EXPECT_EQ(options.is_clustered, 1u);
  EXPECT_FLOAT_EQ(options.color, 0.0f);  // monochrome
  EXPECT_FLOAT_EQ(options.cluster_size, 2.5f);
  grain.is_colored = false;
  EXPECT_FLOAT_EQ(FilmGrainGenerator::options_of(grain).color, 1.0f);  // green and blue their own
}

class FilmGrainTest : public test::FilmKernelTest {
 protected:
  // A look whose reference canvas is the frame's size: one grain texel per pixel (e = 1).
  static State look(int width, int height) {
    State state;
    state.grain_options.canvas_size = {static_cast<float>(width), static_cast<float>(height)};
    return state;
  }

  Image render(FilmGrainKernel& kernel, const Image& frame, std::uint32_t seed) const {
    kernel.set_timer(std::make_shared<GrainTimer>(seed));
    return run(kernel, frame);
  }

  Image generate(const FilmGrainGenerator::Options& options, int size, std::uint32_t seed) const {
    FilmGrainGenerator generator(queue, options, nullptr, nullptr, true);
    generator.set_timer(std::make_shared<GrainTimer>(seed));
    const auto grain = test::texture(queue, size, size);
    generator.process(upload(test::constant_image(size, size, 0.5f, 0.5f, 0.5f, 1.0f)), grain);
    return download(grain);
  }
};

// A smooth pattern around the neutral 0.5, different per channel.
Image grain_pattern(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        image.at(x, y)[c] = 0.5f + 0.3f * std::sin(0.7f * static_cast<float>(x) + 1.1f * static_cast<float>(y) + 2.0f * c);
  return image;
}

// The kernel's region record (x, y, width, height of the window in the full frame) sets the
// fractions; without one, or with an empty window, the frame is the whole frame.
TEST_F(FilmGrainTest, RegionRecordSetsTheCanvasScale) {
  FilmGrainKernel kernel(queue, State{}, nullptr, test::texture(queue, 1920, 1080), true);
  EXPECT_FLOAT_EQ(kernel.grain_canvas_scale(), 2.8703704f);
  const struct {
    float window[4];
    float e;
  } cases[] = {
      {{0.25f, 0.25f, 0.5f, 0.5f}, 1.4351852f},
      {{0.0f, 0.25f, 1.0f, 0.5f}, 5200.0f / 1920.0f},
      {{0.0f, 0.0f, 0.0f, 0.5f}, 2.8703704f},  // no width: no window
  };
  for (const auto& c : cases) {
    kernel.set_mask(test::texture(queue, 1, 1, c.window));
    EXPECT_NEAR(kernel.grain_canvas_scale(), c.e, 1e-5f) << c.window[2] << " x " << c.window[3];
  }
  // A run with a window renders as usual.
  kernel.set_mask(test::texture(queue, 1, 1, cases[0].window));
  const auto source = test::texture(queue, 32, 18);
  const auto destination = test::texture(queue, 32, 18);
  kernel.process(source, destination);
  EXPECT_EQ(test::pixels_of(destination).size(), 32u * 18u * 4u);
}

TEST_F(FilmGrainTest, OverlayPassMatchesNumpy) {
  // 27 pixels: the last run of eight reaches past the right edge.
  const Image frame = test::ramp_image(27, 14, -0.1f, 1.1f);
  const Image grain = grain_pattern(53, 31);
  // Outside the visible frame on the left, a soft edge, coloured weights on the right.
  Image mask = test::constant_image(27, 14, 1.0f, 1.0f, 1.0f, 1.0f);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 27; ++x) {
      float* m = mask.at(x, y);
      if (x < 5) m[0] = m[1] = m[2] = 0.0f;
      else if (x < 9) m[0] = m[1] = m[2] = 0.25f * static_cast<float>(x - 4);
      else if (x > 20) m[2] = 0.3f;
    }
  const struct Case {
    float scale, amount, shadows, midtones, highlights;
    bool mask;
  } cases[] = {{1, 20, 50, 75, 50, false},
               {48, 0, 50, 75, 50, false},  // amount 0 still overlays at 0.2
               {20, 100, 100, 0, 100, false},
               {1, 60, 30, 90, 80, true},
               {30, 100, 100, 100, 100, true}};
  nlohmann::json params = nlohmann::json::array();
  for (const auto& c : cases)
    params.push_back({{"scale", c.scale}, {"amount", c.amount}, {"shadows", c.shadows}, {"midtones", c.midtones},
                      {"highlights", c.highlights}, {"mask", c.mask}});
  const auto mask_texture = upload(mask);
  impl::FilmGrainKernelImpl kernel(queue, states::Grain{}, nullptr, nullptr, upload(grain), nullptr, true);
  const auto prepare = [&](std::size_t i) {
    states::Grain record;
    record.scale.value = cases[i].scale;
    record.amount.value = cases[i].amount;
    record.shadows.value = cases[i].shadows;
    record.midtones.value = cases[i].midtones;
    record.highlights.value = cases[i].highlights;
    kernel.set_grain(record);
    kernel.set_overscan_mask(cases[i].mask ? mask_texture : nullptr);
  };
  EXPECT_TRUE(matches_reference(kernel, "FilmGrain_reference.py", params, prepare, {frame, grain, mask}, 1e-4f));
}

// The grain texture: neutral on average; the noise lattice, seen without the per-texel turn
// (rotation 0), spans cluster_size x scale texels. With rotation, each texel is turned by its
// own random angle about the centre, so neighbours sample unrelated places.
TEST_F(FilmGrainTest, GrainTextureIsNeutralAndItsFeaturesFollowClusterSizeAndScale) {
  FilmGrainGenerator::Options options;
  options.rotation = 0.0f;
  const Image base = generate(options, 128, 3);
  options.cluster_size = 3.0f;
  const Image clustered = generate(options, 128, 3);
  options.cluster_size = 1.6f;
  options.scale = 1.4f;
  const Image scaled = generate(options, 128, 3);
  options.scale = 1.0f;
  options.rotation = 1.0f;
  const Image turned = generate(options, 128, 3);
  const auto s = test::grain_statistics({base, clustered, scaled, turned});
  for (const auto& image : s) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(image.mean[c], 0.5f, 0.03f) << c;
    EXPECT_GT(image.deviation[0], 0.02f);
    EXPECT_EQ(image.mean[3], 1.0f);
  }
  EXPECT_NEAR(s[1].length / s[0].length, 3.0 / 1.6, 0.35);
  EXPECT_NEAR(s[2].length / s[0].length, 1.4, 0.25);
  EXPECT_LT(s[3].length, 0.7f);
}

TEST_F(FilmGrainTest, ColourSetsHowFarGreenAndBlueAreTheirOwn) {
  FilmGrainGenerator::Options options;
  options.color = 0.0f;
  const Image mono = generate(options, 96, 5);
  options.color = 0.5f;
  const Image half = generate(options, 96, 5);
  options.color = 1.0f;
  const Image own = generate(options, 96, 5);
  const auto s = test::grain_statistics({mono, half, own});
  EXPECT_GT(s[0].red_green, 0.9999f);
  EXPECT_GT(s[0].red_blue, 0.9999f);
  EXPECT_LT(std::fabs(s[2].red_green), 0.3f);
  EXPECT_LT(std::fabs(s[2].red_blue), 0.3f);
  EXPECT_GT(s[1].red_green, s[2].red_green + 0.2f);
  EXPECT_LT(s[1].red_green, 0.99f);
}

TEST_F(FilmGrainTest, VarianceRisesWithAmountAndTheMeanStaysNeutral) {
  const Image grey = test::constant_image(96, 96, 0.5f, 0.5f, 0.5f, 1.0f);
  FilmGrainKernel kernel(queue, look(96, 96), nullptr, nullptr, true);
  std::vector<Image> out;
  for (const float amount : {0.0f, 50.0f, 100.0f}) {
    State state = look(96, 96);
    state.grain_options.amount.value = amount;
    kernel.set_state(state);
    out.push_back(render(kernel, grey, 9));
  }
  const auto s = test::grain_statistics(out);
  for (const auto& image : s) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(image.mean[c], 0.5f, 0.02f) << c;
    EXPECT_EQ(image.mean[3], 1.0f);
  }
  EXPECT_GT(s[0].deviation[0], 0.002f);  // amount 0 still applies grain
  EXPECT_GT(s[1].deviation[0], s[0].deviation[0] * 1.5f);
  EXPECT_GT(s[2].deviation[0], s[1].deviation[0] * 1.2f);
}

TEST_F(FilmGrainTest, FeaturesOnTheFrameGrowWithScale) {
  const Image grey = test::constant_image(96, 96, 0.5f, 0.5f, 0.5f, 1.0f);
  std::vector<Image> out;
  for (const float rotation : {0.0f, 1.0f}) {
    for (const float scale : {1.0f, 48.0f}) {
      State state = look(96, 96);
      state.grain_options.scale.value = scale;
      state.grain_options.rotation = rotation;
      FilmGrainKernel kernel(queue, state, nullptr, nullptr, true);
      out.push_back(render(kernel, grey, 4));
    }
  }
  const auto s = test::grain_statistics(out);
  // Generator 1.4 x resampler 2.5 on the lattice; the resampler's zoom alone with turned texels.
  EXPECT_GT(s[1].length / s[0].length, 2.5f);
  EXPECT_GT(s[3].length / s[2].length, 1.8f);
}

// The mask that the mix-in stores reaches the overlay: outside the visible frame the grain is
// 0, so a flat picture stays flat there; an empty mask applies grain everywhere.
TEST_F(FilmGrainTest, GrainStaysInsideTheVisibleFrame) {
  const Image grey = test::constant_image(48, 32, 0.5f, 0.5f, 0.5f, 1.0f);
  Image mask = test::constant_image(48, 32, 1.0f, 1.0f, 1.0f, 1.0f);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) mask.at(x, y)[0] = mask.at(x, y)[1] = mask.at(x, y)[2] = 0.0f;
  FilmGrainKernel kernel(queue, look(48, 32), nullptr, nullptr, true);
  EXPECT_EQ(kernel.get_kernel_name(), "kernel_lumidrex_pass");
  kernel.set_overscan_mask(upload(mask));
  const Image masked = render(kernel, grey, 6);
  kernel.set_overscan_mask(nullptr);
  const Image open = render(kernel, grey, 6);
  const auto outside = test::grain_statistics({masked, open}, {{"region", {0, 0, 15, 32}}});
  const auto inside = test::grain_statistics({masked}, {{"region", {17, 0, 48, 32}}});
  EXPECT_EQ(outside[0].deviation[0], 0.0f);
  EXPECT_LT(outside[0].mean[0], 0.5f);  // grain 0 darkens
  EXPECT_GT(outside[1].deviation[0], 0.002f);
  EXPECT_GT(inside[0].deviation[0], 0.002f);
}

}  // namespace
}  // namespace lumidrex
