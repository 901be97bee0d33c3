// Film grain: the canvas scale, pre-blur radius and grain texture size; the overlay pass against
// numpy; the grain's statistics measured by numpy; the visible-frame mask; the film kernel's one
// tiled pass against the generator and resampler through a canvas texture.

#include "lumidrex/film/effects/FilmGrain.h"

#include <cmath>
#include <cstring>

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

// The canvas texels' format for one test: the work pixel format decides it.
class WorkFormat {
 public:
  explicit WorkFormat(TextureDesc::PixelFormat format) : saved_(default_work_pixel_format) {
    default_work_pixel_format = format;
  }
  ~WorkFormat() { default_work_pixel_format = saved_; }

 private:
  TextureDesc::PixelFormat saved_;
};

class FilmGrainTilesTest : public FilmGrainTest {
 protected:
  // The grain record of a resampler scale (1 to 2.5) and stock type.
  static states::Grain record(float scale, int resolution_type) {
    states::Grain grain;
    grain.scale.value = 1.0f + (scale - 1.0f) / 1.5f * 47.0f;
    grain.resolution_type = resolution_type;
    return grain;
  }

  // The canvas texture that the generator fills for a frame source and destination.
  std::shared_ptr<TextureHolder> canvas(const states::Grain& grain, const std::shared_ptr<TextureHolder>& source,
                                        const TextureDesc& frame, std::uint32_t seed) const {
    FilmGrainGenerator generator(queue, FilmGrainGenerator::options_of(grain), nullptr, nullptr, true);
    generator.set_timer(std::make_shared<GrainTimer>(seed));
    const float e = FilmGrainKernel::canvas_scale(static_cast<float>(frame.width), static_cast<float>(frame.height),
                                                  grain.canvas_size);
    const auto texture = TextureHolder::Make(
        queue, FilmGrainKernel::grain_texture_desc(frame, e, generator.get_max_texture_size(TextureDesc::Type::texture2d)));
    generator.process(source, texture);
    return texture;
  }

  // The two passes through the canvas: pre-blur, then the resampler.
  // Into `into` when given, else a float frame of the source's size.
  Image two_pass(const states::Grain& grain, const std::shared_ptr<TextureHolder>& source,
                 const std::shared_ptr<TextureHolder>& grain_texture, const std::shared_ptr<TextureHolder>& mask,
                 std::shared_ptr<TextureHolder> into = nullptr) const {
    const auto destination = into ? into : test::texture(queue, source->get_width(), source->get_height());
    impl::FilmGrainKernelImpl resampler(queue, grain, nullptr, nullptr, grain_texture, mask, true);
    const float e = FilmGrainKernel::canvas_scale(static_cast<float>(source->get_width()),
                                                  static_cast<float>(source->get_height()), grain.canvas_size);
    const bool blurred =
        impl::grain_pre_blur(resampler, grain, FilmGrainKernel::grain_radius(grain, e), source, destination);
    resampler.process(blurred ? destination : source, destination);
    return download(destination);
  }

  Image tiled(const states::Grain& grain, const std::shared_ptr<TextureHolder>& source,
              const std::shared_ptr<TextureHolder>& mask, std::uint32_t seed,
              std::shared_ptr<TextureHolder> into = nullptr) const {
    State state;
    state.grain_options = grain;
    FilmGrainKernel kernel(queue, state, nullptr, nullptr, true);
    kernel.set_timer(std::make_shared<GrainTimer>(seed));
    kernel.set_overscan_mask(mask);
    const auto destination = into ? into : test::texture(queue, source->get_width(), source->get_height());
    kernel.process(source, destination);
    return download(destination);
  }
};

// The tiled pass makes each canvas texel as the generator does, from the same luma (read from a
// buffer instead of the image, in the same strict arithmetic) and the same noise: the pixels are
// the same to the bit. A texel made anywhere else would differ by the grain's whole range.
::testing::AssertionResult same_grain(const Image& got, const Image& want) {
  std::size_t count = 0, worst = 0;
  float largest = -1.0f;
  for (std::size_t i = 0; i < got.pixels.size(); ++i) {
    if (std::memcmp(&got.pixels[i], &want.pixels[i], sizeof(float)) == 0) continue;
    ++count;
    const float d = std::fabs(got.pixels[i] - want.pixels[i]);
    if (!(d <= largest)) {
      largest = d;
      worst = i;
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " of " << got.pixels.size() << " values differ, most at pixel ("
                                       << worst / 4 % got.width << ", " << worst / 4 / got.width << ") channel "
                                       << worst % 4 << ": " << got.pixels[worst] << ", expected "
                                       << want.pixels[worst] << " (" << largest << ")";
}

struct GrainFrame {
  int width, height;
};

class FilmGrainTilesFrames : public FilmGrainTilesTest, public ::testing::WithParamInterface<GrainFrame> {};

// The one tiled pass against the generator and resampler with the same timer, for a frame: the
// three resampler scales (1.75 and 2.5 read part of the canvas) and both stocks (optical-resolution
// and fast pre-blur), on the half float canvas of the work pixel format.
TEST_P(FilmGrainTilesFrames, OnePassEqualsTheGeneratorAndResampler) {
  const auto [width, height] = GetParam();
  const auto source = upload(test::ramp_image(width, height, -0.05f, 1.1f));
  const auto seed = static_cast<std::uint32_t>(width);
  // The generator reads 1 and 1.4 for the three resampler scales: one canvas serves 1.75 and 2.5.
  std::shared_ptr<TextureHolder> canvases[2];
  for (const float scale : {1.0f, 1.75f, 2.5f}) {
    auto& grain_texture = canvases[scale == 1.0f ? 0 : 1];
    if (!grain_texture) grain_texture = canvas(record(scale, 0), source, source->get_desc(), seed);
    ASSERT_EQ(grain_texture->get_desc().pixel_format, TextureDesc::PixelFormat::half_float);
    for (const int type : {0, 1}) {
      const auto grain = record(scale, type);
      EXPECT_TRUE(same_grain(tiled(grain, source, nullptr, seed), two_pass(grain, source, grain_texture, nullptr)))
          << "scale " << scale << " type " << type;
    }
  }
}

// From 4 x 2 (boxes thousands of texels apart) to 3840 x 2160 (boxes that overlap), and an odd
// size whose last runs and groups reach past the frame.
INSTANTIATE_TEST_SUITE_P(Frames, FilmGrainTilesFrames,
                         ::testing::Values(GrainFrame{4, 2}, GrainFrame{640, 360}, GrainFrame{1281, 721},
                                           GrainFrame{1920, 1080}, GrainFrame{3840, 2160}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A float canvas (CubeForge's work format) keeps the texels as they are made; the visible-frame
// mask weighs the grain as the resampler does.
TEST_F(FilmGrainTilesTest, OnePassEqualsTheTwoPassesOnFloatCanvasesAndWithAMask) {
  const auto source = upload(test::ramp_image(641, 363, -0.05f, 1.1f));
  Image mask = test::constant_image(641, 363, 1.0f, 1.0f, 1.0f, 1.0f);
  for (int y = 0; y < 363; ++y)
    for (int x = 0; x < 120; ++x) mask.at(x, y)[0] = mask.at(x, y)[1] = mask.at(x, y)[2] = 0.01f * static_cast<float>(x);
  const auto mask_texture = upload(mask);
  for (const auto format : {TextureDesc::PixelFormat::float32, TextureDesc::PixelFormat::half_float}) {
    const WorkFormat work(format);
    // The resampler scales 1 and 2.5, a reference canvas of the frame's own size (e = 1),
    // whose texels take the frame's lumas unresampled, and one of half the frame's size, whose
    // rows each read two frame rows of their own.
    auto own_size = record(1.0f, 0);
    own_size.canvas_size = {641.0f, 363.0f};
    auto half_size = record(1.0f, 0);
    half_size.canvas_size = {320.0f, 180.0f};
    for (const auto& grain : {record(1.0f, 0), record(2.5f, 0), own_size, half_size}) {
      const auto grain_texture = canvas(grain, source, source->get_desc(), 77);
      ASSERT_EQ(grain_texture->get_desc().pixel_format, format);
      for (const auto& m : {std::shared_ptr<TextureHolder>{}, mask_texture})
        EXPECT_TRUE(same_grain(tiled(grain, source, m, 77), two_pass(grain, source, grain_texture, m)))
            << "format " << static_cast<int>(format) << " scale " << grain.scale.value << " canvas "
            << grain_texture->get_width() << "x" << grain_texture->get_height() << (m ? " masked" : "");
    }
  }
}

// The lens pre-blur folded into the tiled pass's own passes gives the colours that the blur
// writes to the frame: rounded to half precision in a half float frame, also when the pass runs
// in place.
TEST_F(FilmGrainTilesTest, FoldedPreBlurGivesTheColoursTheBlurWritesToTheFrame) {
  const Image picture = test::ramp_image(641, 363, -0.05f, 1.1f);
  // A reference canvas of the frame's size: a lens radius of about 1.3 texels (three weights).
  auto grain = record(1.0f, 0);
  grain.canvas_size = {641.0f, 363.0f};
  const auto frame_of = [&](TextureDesc::PixelFormat format) {
    TextureDesc desc = upload(picture)->get_desc();
    desc.pixel_format = format;
    const auto frame = TextureHolder::Make(queue, desc);
    PassKernel(queue, upload(picture), frame, true).process();
    return frame;
  };
  for (const auto format : {TextureDesc::PixelFormat::float32, TextureDesc::PixelFormat::half_float}) {
    const auto source = frame_of(format);
    ASSERT_FALSE(FilmGrainKernel::folded_lens_taps(grain, FilmGrainKernel::grain_radius(grain, 1.0f),
                                                   source->get_desc(), source->get_desc())
                     .empty());
    const auto grain_texture = canvas(grain, source, source->get_desc(), 5);
    const Image want = two_pass(grain, source, grain_texture, nullptr, frame_of(format));
    const auto in_place = frame_of(format);
    for (const auto& into : {frame_of(format), in_place})
      EXPECT_TRUE(same_grain(tiled(grain, into == in_place ? in_place : source, nullptr, 5, into), want))
          << "format " << static_cast<int>(format) << (into == in_place ? " in place" : "");
  }
}

// The folded pre-blur's taps: the lens kernel without its zero padding, the same weight on the
// three colour channels, alpha 1 at the centre; none where the blur is not folded.
TEST(FilmGrainTiles, FoldedTapsAreTheLensKernelWithoutItsZeroPadding) {
  TextureDesc frame;
  frame.width = 64;
  frame.height = 32;
  states::Grain negative;
  // Radius 0.917679 (3840 x 2160 by default) and 2: 15 and 19 weights, of which 3 and 5 are not 0.
  const struct {
    float radius;
    std::vector<float> weights;
  } cases[] = {{0.917679f, {0.0560512f, 0.8878975f, 0.0560512f}},
               {2.0f, {0.0333333f, 0.2888889f, 0.3555556f, 0.2888889f, 0.0333333f}}};
  for (const auto& c : cases) {
    const auto taps = FilmGrainKernel::folded_lens_taps(negative, c.radius, frame, frame);
    ASSERT_EQ(taps.size(), 4 * c.weights.size()) << c.radius;
    for (std::size_t j = 0; j < c.weights.size(); ++j) {
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(taps[4 * j + k], c.weights[j], 1e-6f) << c.radius << " " << j;
      EXPECT_EQ(taps[4 * j + 3], j == c.weights.size() / 2 ? 1.0f : 0.0f);
    }
  }
  states::Grain positive;
  positive.resolution_type = 1;
  TextureDesc bytes = frame, smaller = frame;
  bytes.pixel_format = TextureDesc::PixelFormat::uint8;
  smaller.width = 63;
  EXPECT_TRUE(FilmGrainKernel::folded_lens_taps(positive, 2.0f, frame, frame).empty());
  EXPECT_TRUE(FilmGrainKernel::folded_lens_taps(negative, 2.0f, frame, bytes).empty());
  EXPECT_TRUE(FilmGrainKernel::folded_lens_taps(negative, 2.0f, smaller, frame).empty());
  // One weight left: the blur would copy the picture.
  EXPECT_TRUE(FilmGrainKernel::folded_lens_taps(negative, 0.5f, frame, frame).empty());
}

// The work group of the tiled pass shrinks until its local memory fits the device's.
TEST(FilmGrainTiles, WorkGroupFitsTheLocalMemory) {
  const auto bytes = [](std::uint64_t w, std::uint64_t h) {
    return FilmGrainKernel::tile_lines_bytes(w, h) + FilmGrainKernel::tile_texels_bytes(w, h) +
           FilmGrainKernel::tile_lumas_bytes(w, h);
  };
  // 16 x 16 items: 384 x 48 texels in three float planes, the lumas of up to 96 frame rows at
  // 384 columns, and the lists (with the frame rows, and two slots and a weight per canvas row).
  EXPECT_EQ(FilmGrainKernel::tile_texels_bytes(16, 16), 3u * 48u * 384u * 4u);
  EXPECT_EQ(FilmGrainKernel::tile_lumas_bytes(16, 16), 96u * 384u * 4u);
  EXPECT_EQ(FilmGrainKernel::tile_lines_bytes(16, 16), (128u + 16u + 384u + 48u + 3u + 96u + 3u * 48u) * 4u);
  const struct {
    std::uint64_t memory, items, width, height;
  } cases[] = {
      {1u << 20, 4096, 16, 16}, {1u << 20, 128, 16, 8}, {bytes(16, 16) - 1, 4096, 16, 8},
      {48u << 10, 1024, 8, 4},  {16u << 10, 1024, 4, 2}, {100, 1024, 1, 1},
  };
  for (const auto& c : cases) {
    const auto group = FilmGrainKernel::tile_group(c.memory, c.items);
    EXPECT_EQ(group.width, c.width) << c.memory << " " << c.items;
    EXPECT_EQ(group.height, c.height) << c.memory << " " << c.items;
  }
}

}  // namespace
}  // namespace lumidrex
