// Frames rendered by EmulsionFx through the test host: the skipped windows, the refused pixel
// formats, both transfer paths and several instances at once. Until the film pipeline joins the
// build, a frame passes through it unchanged, at the precision of the instance's textures.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PluginFixture.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::ofx::test {
namespace {

HostImage frame(int width, int height, unsigned seed) {
  HostImage image(width, height);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-0.5f, 3.0f);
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

class Render : public PluginFixture {
 protected:
  RenderResult render(Instance& instance, bool opencl, std::optional<OfxRectI> window = {}) {
    RenderRequest request;
    request.opencl = opencl;
    request.window = window;
    request.output = HostImage(source.width, source.height, -7.0f);
    return instance.render(request);
  }
  HostImage source = frame(37, 23, 5);
};

TEST_F(Render, BothTransferPathsGiveTheSameFrameAtEitherPrecision) {
  auto& instance = make();
  instance.set_input(source);
  const auto half = through_half(source);
  for (const char* precision : {"normal", "half"}) {
    ASSERT_EQ(instance.user_edit("precisionComputation", text(precision)), kOfxStatOK);
    const auto expected = std::string(precision) == "half" ? half : source.pixels;
    for (const bool opencl : {false, true}) {
      const auto result = render(instance, opencl);
      ASSERT_EQ(result.status, kOfxStatOK) << precision << (opencl ? " opencl" : " host memory");
      EXPECT_EQ(result.used_opencl, opencl);
      EXPECT_EQ(result.unreleased_images, 0);
      EXPECT_EQ(result.output.pixels, expected) << precision << (opencl ? " opencl" : " host memory");
    }
  }
  EXPECT_NE(half, source.pixels);  // the two precisions differ on this frame
  EXPECT_TRUE(messages(kOfxMessageError).empty());
}

TEST_F(Render, TwoWindowSizesAreSkipped) {
  StoredValues full;  // full precision: a frame passes unchanged
  full["precisionComputation"].value = text("normal");
  auto& instance = make(full);
  instance.set_input(source);
  struct Case {
    OfxRectI window;
    bool rendered;
  };
  for (const auto& c : {Case{{0, 0, 200, 180}, false}, Case{{10, 20, 560, 520}, false}, Case{{0, 0, 180, 200}, true},
                        Case{{0, 0, 200, 181}, true}, Case{{0, 0, 550, 501}, true}, Case{{0, 0, 37, 23}, true}}) {
    for (const bool opencl : {false, true}) {
      const auto result = render(instance, opencl, c.window);
      ASSERT_EQ(result.status, kOfxStatOK);
      EXPECT_EQ(result.output.pixels, c.rendered ? source.pixels : HostImage(37, 23, -7.0f).pixels)
          << c.window.x2 - c.window.x1 << " x " << c.window.y2 - c.window.y1;
    }
  }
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
