// Frames rendered by EmulsionFx through the test host: the skipped windows, the refused pixel
// formats, both transfer paths and several instances at once. With every film tool switched off,
// a frame passes through the film pipeline unchanged, at the precision of the instance's
// textures; the default look changes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PluginFixture.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::ofx::test {
namespace {

HostImage frame(int width, int height, unsigned seed, float low = -0.5f, float high = 3.0f) {
  HostImage image(width, height);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(low, high);
  for (auto& v : image.pixels) v = d(rng);
  return image;
}

// The frame's values after a round trip through half floats, computed by numpy.
std::vector<float> through_half(const HostImage& image) {
  std::string bytes(image.pixels.size() * sizeof(float), '\0');
  std::memcpy(bytes.data(), image.pixels.data(), bytes.size());
  const std::string script = std::string(LUMIDREX_TEST_SOURCE_DIR) + "/half_reference.py";
  const std::string out = lumidrex::test::run_capture({lumidrex::test::python(), script}, bytes);
  std::vector<float> values(image.pixels.size());
  EXPECT_EQ(out.size(), bytes.size());
  std::memcpy(values.data(), out.data(), std::min(out.size(), bytes.size()));
  return values;
}

// Every value within tolerance x |want| + floor of want's; names the first that is not.
::testing::AssertionResult near(const std::vector<float>& got, const std::vector<float>& want, float tolerance,
                                float floor = 1e-6f) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes " << got.size() << ", " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!(std::fabs(got[i] - want[i]) <= tolerance * std::fabs(want[i]) + floor))
      return ::testing::AssertionFailure() << "value " << i << ": " << got[i] << " against " << want[i];
  return ::testing::AssertionSuccess();
}

class Render : public PluginFixture {
 protected:
  // An instance with the film tools that are on by default switched off. The input stage stays
  // on (no page switches it), and its source boost limits colours to 0..1: plain frames keep to
  // that range.
  Instance& make_plain(const StoredValues& stored = {}) {
    auto& instance = make(stored);
    for (const char* name : {"profileEnabled", "printCorrectionEnabled", "expandEnabled", "grainEnabled"})
      EXPECT_EQ(instance.user_edit(name, flag(false)), kOfxStatOK) << name;
    return instance;
  }
  RenderResult render(Instance& instance, bool opencl, std::optional<OfxRectI> window = {}) {
    RenderRequest request;
    request.opencl = opencl;
    request.window = window;
    request.output = HostImage(source.width, source.height, -7.0f);
    return instance.render(request);
  }
  HostImage source = frame(37, 23, 5);
  HostImage plain = frame(37, 23, 5, 0.0f, 1.0f);
};

// The frame through the film pipeline with the film tools off: the source at normal precision,
// numpy's half-float rounding of it at half precision (the white balance's arithmetic moves it by
// at most a rounding step); both transfer paths give the same frame.
TEST_F(Render, BothTransferPathsGiveTheSameFrameAtEitherPrecision) {
  auto& instance = make_plain();
  instance.set_input(plain);
  const auto half = through_half(plain);
  std::vector<std::vector<float>> outputs;
  for (const char* precision : {"normal", "half"}) {
    ASSERT_EQ(instance.user_edit("precisionComputation", text(precision)), kOfxStatOK);
    const bool is_half = std::string(precision) == "half";
    std::vector<float> host;
    for (const bool opencl : {false, true}) {
      const auto result = render(instance, opencl);
      ASSERT_EQ(result.status, kOfxStatOK) << precision << (opencl ? " opencl" : " host memory");
      EXPECT_EQ(result.used_opencl, opencl);
      EXPECT_EQ(result.unreleased_images, 0);
      EXPECT_TRUE(near(result.output.pixels, is_half ? half : plain.pixels, is_half ? 1.0f / 1024 : 2e-5f, 1e-5f))
          << precision << (opencl ? " opencl" : " host memory");
      if (opencl)
        EXPECT_EQ(result.output.pixels, host) << precision;
      else
        host = result.output.pixels;
    }
    outputs.push_back(host);
  }
  EXPECT_NE(outputs[0], outputs[1]);  // the two precisions differ on this frame
  EXPECT_NE(half, plain.pixels);
  EXPECT_TRUE(messages(kOfxMessageError).empty());
}

// Two window sizes skip the film work but still get the source: the output is its exact copy,
// values outside 0..1 (which the film pipeline limits) included, at either precision.
TEST_F(Render, TwoWindowSizesSkipTheFilmWorkAndCopyTheSource) {
  StoredValues full;  // full precision
  full["precisionComputation"].value = text("normal");
  auto& instance = make_plain(full);
  struct Case {
    OfxRectI window;
    bool rendered;
  };
  for (const char* precision : {"normal", "half"}) {
    ASSERT_EQ(instance.user_edit("precisionComputation", text(precision)), kOfxStatOK);
    for (const auto& c : {Case{{0, 0, 200, 180}, false}, Case{{10, 20, 560, 520}, false},
                          Case{{0, 0, 180, 200}, true}, Case{{0, 0, 200, 181}, true}, Case{{0, 0, 550, 501}, true},
                          Case{{0, 0, 37, 23}, true}}) {
      instance.set_input(c.rendered ? plain : source);
      for (const bool opencl : {false, true}) {
        const auto result = render(instance, opencl, c.window);
        const std::string where = std::string(precision) + (opencl ? " opencl " : " host memory ") +
                                  std::to_string(c.window.x2 - c.window.x1) + " x " +
                                  std::to_string(c.window.y2 - c.window.y1);
        ASSERT_EQ(result.status, kOfxStatOK) << where;
        if (!c.rendered) {
          EXPECT_EQ(result.output.pixels, source.pixels) << where;
        } else if (std::string(precision) == "normal") {
          EXPECT_TRUE(near(result.output.pixels, plain.pixels, 2e-5f, 1e-5f)) << where;
        }
      }
    }
  }
  EXPECT_TRUE(messages(kOfxMessageError).empty());
}

// Values past +-65504 (where half floats end), infinities and NaN: the plug-in takes each as the
// nearest value within that range (NaN as 0), so nothing that is no finite number leaves it, at
// either precision, on either transfer path, with every tool of the default look. Without the
// grain, which differs from pixel to pixel, a row of such values renders as a row of plain values
// beyond 0..1 on the same side: the input stage takes both to the same colour, and the total
// impact of 100 gives the look itself, however far the input picture lies beyond it.
TEST_F(Render, ValuesPastTheTexturesRangeComeOutFinite) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Rows from the bottom, in pairs: values past a range, then plain values rendered alike.
  const std::vector<std::array<float, 4>> rows = {
      {1e6f, 1e6f, 1e6f, 1e6f},    {4.0f, 4.0f, 4.0f, 1.0f},  {-1e6f, -1e6f, -1e6f, 1.0f},  {-4.0f, -4.0f, -4.0f, 1.0f},
      {7e4f, 7e4f, 7e4f, 1.0f},    {4.0f, 4.0f, 4.0f, 1.0f},  {-7e4f, 0.5f, 7e4f, 1.0f},    {-4.0f, 0.5f, 4.0f, 1.0f},
      {kInf, kInf, kInf, kInf},    {4.0f, 4.0f, 4.0f, 1.0f},  {-kInf, 0.25f, kInf, 1.0f},   {-4.0f, 0.25f, 4.0f, 1.0f},
      {kMax, kMax, kMax, kMax},    {4.0f, 4.0f, 4.0f, 1.0f},  {1e30f, -1e30f, 1e30f, 1.0f}, {4.0f, -4.0f, 4.0f, 1.0f},
      {kNaN, kNaN, kNaN, kNaN},    {0.0f, 0.0f, 0.0f, 1.0f},
  };
  HostImage rowed(9, static_cast<int>(rows.size()));
  for (int y = 0; y < rowed.height; ++y)
    for (int x = 0; x < rowed.width; ++x) std::copy(rows[y].begin(), rows[y].end(), rowed.at(x, y));
  auto& instance = make();
  instance.set_input(rowed);
  for (const bool grain : {true, false}) {
    ASSERT_EQ(instance.user_edit("grainEnabled", flag(grain)), kOfxStatOK);
    for (const char* precision : {"half", "normal"}) {
      ASSERT_EQ(instance.user_edit("precisionComputation", text(precision)), kOfxStatOK);
      for (const bool opencl : {false, true}) {
        const auto result = render(instance, opencl);
        const std::string where = std::string(precision) + (opencl ? " opencl" : " host memory") +
                                  (grain ? " with grain" : "");
        ASSERT_EQ(result.status, kOfxStatOK) << where;
        for (int y = 0; y < rowed.height; ++y)
          for (int x = 0; x < rowed.width; ++x)
            for (int c = 0; c < 4; ++c)
              ASSERT_TRUE(std::isfinite(result.output.at(x, y)[c])) << where << ": row " << y << ", channel " << c;
        if (grain) continue;
        for (int y = 0; y < rowed.height; y += 2)
          for (int c = 0; c < 3; ++c)
            EXPECT_EQ(result.output.at(4, y)[c], result.output.at(4, y + 1)[c])
                << where << ": rows " << y << " and " << y + 1 << ", channel " << c;
      }
    }
  }
  EXPECT_TRUE(messages(kOfxMessageError).empty());
}

// At full precision with the developer on, alone and with six effects, the brightest inputs
// (infinity, 1e30, FLT_MAX) render finite and no darker than 1e6. The developer offsets a colour
// by its own negated luma, which overflows near FLT_MAX and cancels to noise far above 1. Frames
// of one colour value (alpha 1), compared by their mean: the grain, breath and damage differ from
// render to render.
TEST_F(Render, TheBrightestInputsRenderNoDarkerThanAMillionAtFullPrecision) {
  const std::vector<std::pair<const char*, float>> values = {{"1e6", 1e6f},
                                                             {"infinity", std::numeric_limits<float>::infinity()},
                                                             {"1e30", 1e30f},
                                                             {"FLT_MAX", std::numeric_limits<float>::max()}};
  const std::vector<const char*> effects = {"grainEnabled",    "halationEnabled",   "bloomCorrectionEnabled",
                                            "vignetteEnabled", "filmBreathEnabled", "filmDamageEnabled"};
  for (const bool with_effects : {false, true}) {
    auto& instance = make_plain();
    ASSERT_EQ(instance.user_edit("precisionComputation", text("normal")), kOfxStatOK);
    ASSERT_EQ(instance.user_edit("developerEnabled", flag(true)), kOfxStatOK);
    for (const char* name : effects)
      if (with_effects) ASSERT_EQ(instance.user_edit(name, flag(true)), kOfxStatOK) << name;
    std::array<double, 3> million{};
    for (const auto& [name, v] : values) {
      HostImage image(source.width, source.height);
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
          std::fill(image.at(x, y), image.at(x, y) + 3, v);
          image.at(x, y)[3] = 1.0f;
        }
      instance.set_input(image);
      const auto result = render(instance, false);
      const std::string where = std::string(name) + (with_effects ? " with six effects" : "");
      ASSERT_EQ(result.status, kOfxStatOK) << where;
      std::array<double, 3> mean{};
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
          for (int c = 0; c < 4; ++c) ASSERT_TRUE(std::isfinite(result.output.at(x, y)[c])) << where;
          for (int c = 0; c < 3; ++c) mean[c] += result.output.at(x, y)[c] / (image.width * image.height);
        }
      if (v == values.front().second) million = mean;
      for (int c = 0; c < 3; ++c) EXPECT_GE(mean[c], million[c] - 0.01) << where << ", channel " << c;
    }
  }
  EXPECT_TRUE(messages(kOfxMessageError).empty());
}

// The default look through the film pipeline changes the frame; without the grain, which moves
// from frame to frame, both transfer paths give the same frame.
TEST_F(Render, TheDefaultLookChangesTheFrameTheSameOnEitherPath) {
  auto& instance = make();
  instance.set_input(source);
  const auto grained = render(instance, false);
  ASSERT_EQ(grained.status, kOfxStatOK);
  EXPECT_FALSE(near(grained.output.pixels, source.pixels, 0.01f));
  ASSERT_EQ(instance.user_edit("grainEnabled", flag(false)), kOfxStatOK);
  const auto host = render(instance, false), opencl = render(instance, true);
  ASSERT_EQ(host.status, kOfxStatOK);
  ASSERT_EQ(opencl.status, kOfxStatOK);
  EXPECT_EQ(host.output.pixels, opencl.output.pixels);
  EXPECT_FALSE(near(host.output.pixels, source.pixels, 0.01f));
  EXPECT_TRUE(messages(kOfxMessageError).empty());
}

TEST_F(Render, AnOutputOtherThanFloatRgbaIsRefused) {
  struct Case {
    const char* clip;
    const char* depth;
    const char* components;
  };
  for (const auto& c : {Case{kOfxImageEffectOutputClipName, kOfxBitDepthHalf, kOfxImageComponentRGBA},
                        Case{kOfxImageEffectOutputClipName, kOfxBitDepthShort, kOfxImageComponentRGBA},
                        Case{kOfxImageEffectOutputClipName, kOfxBitDepthByte, kOfxImageComponentRGBA},
                        Case{kOfxImageEffectOutputClipName, kOfxBitDepthFloat, kOfxImageComponentRGB},
                        Case{kOfxImageEffectSimpleSourceClipName, kOfxBitDepthHalf, kOfxImageComponentRGBA}}) {
    start();
    auto& instance = make();
    instance.set_input(source);
    instance.set_clip_format(c.clip, c.depth, c.components);
    for (const bool opencl : {false, true}) {
      RenderRequest request;
      request.opencl = opencl;
      const auto result = instance.render(request);
      EXPECT_EQ(result.status, kOfxStatErrUnsupported) << c.clip << " " << c.depth << " " << c.components;
    }
    EXPECT_EQ(messages(kOfxMessageError), (std::vector<std::string>(2, "kOfxStatErrUnsupported")));
  }
}

TEST_F(Render, AFrameWithoutASourceImageFails) {
  auto& instance = make();
  RenderRequest request;
  request.width = 8;
  request.height = 4;
  const auto result = instance.render(request);
  EXPECT_EQ(result.status, kOfxStatFailed);
  EXPECT_EQ(messages(kOfxMessageError), std::vector<std::string>{"no source image at the render time"});
}

TEST_F(Render, InstancesRenderAtOnceAsTheyDoAlone) {
  constexpr int kInstances = 4;
  std::vector<Instance*> instances;
  std::vector<HostImage> sources, alone;
  for (int i = 0; i < kInstances; ++i) {
    auto& instance = make();
    // The grain moves from frame to frame; the rest of the default look does not.
    EXPECT_EQ(instance.user_edit("grainEnabled", flag(false)), kOfxStatOK);
    sources.push_back(frame(29 + i, 17, 100u + static_cast<unsigned>(i)));
    instance.set_input(sources.back());
    EXPECT_EQ(instance.user_edit("precisionComputation", text(i % 2 ? "half" : "normal")), kOfxStatOK);
    RenderRequest request;
    request.opencl = i >= 2;
    const auto result = instance.render(request);
    ASSERT_EQ(result.status, kOfxStatOK);
    alone.push_back(result.output);
    instances.push_back(&instance);
  }

  constexpr int kRounds = 3;
  std::vector<RenderResult> together(kInstances * kRounds);
  std::vector<std::thread> threads;
  for (int t = 0; t < kInstances * kRounds; ++t) {
    threads.emplace_back([&, t] {
      RenderRequest request;
      request.opencl = t % kInstances >= 2;
      together[static_cast<std::size_t>(t)] = instances[static_cast<std::size_t>(t % kInstances)]->render(request);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kInstances * kRounds; ++t) {
    const auto& result = together[static_cast<std::size_t>(t)];
    EXPECT_EQ(result.status, kOfxStatOK) << "render " << t;
    EXPECT_EQ(result.output.pixels, alone[static_cast<std::size_t>(t % kInstances)].pixels) << "render " << t;
  }
  EXPECT_TRUE(messages(kOfxMessageError).empty());
}

}  // namespace
}  // namespace lumidrex::ofx::test
