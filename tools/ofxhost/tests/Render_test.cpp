/*
 * Renders small frames through the sample effect and compares the pixels with tables worked out by
 * hand. The parameterized tests run once on host memory and once on OpenCL, so both paths must
 * meet the same expectations. The later tests cover parallel renders, which are compared with the
 * same renders done one at a time, and the report of a render that fails.
 */
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "GainFixture.h"
#include "lumidrex/ofxhost/Image.h"

namespace lumidrex::ofxhost::test {
namespace {

using Pixel = std::array<float, 4>;

// 3 x 2 frame, rows bottom-up.
HostImage input() {
  // The values include 2.0, -1.0 and an alpha of 0, so clamping or multiplying by alpha would show
  // up in the result.
  const Pixel pixels[2][3] = {
      {{0.1f, 0.2f, 0.3f, 1.0f}, {0.5f, 0.25f, 0.0f, 0.5f}, {1.0f, 0.75f, 0.125f, 0.0f}},
      {{0.0f, 0.0f, 0.0f, 1.0f}, {0.2f, 0.4f, 0.6f, 0.8f}, {2.0f, -1.0f, 0.5f, 1.0f}},
  };
  HostImage image(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) image.at(x, y)[c] = pixels[y][x][c];
  return image;
}

void expect_pixels(const HostImage& image, const Pixel (&expected)[2][3]) {
  // The size is asserted first because the loops index a fixed 3 x 2 area. A failed ASSERT leaves
  // only this function, and the calling test goes on.
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(image.at(x, y)[c], expected[y][x][c], 1e-6) << "pixel " << x << "," << y << " channel " << c;
}

// RGB times 2, alpha kept.
const Pixel kGain2[2][3] = {
    {{0.2f, 0.4f, 0.6f, 1.0f}, {1.0f, 0.5f, 0.0f, 0.5f}, {2.0f, 1.5f, 0.25f, 0.0f}},
    {{0.0f, 0.0f, 0.0f, 1.0f}, {0.4f, 0.8f, 1.2f, 0.8f}, {4.0f, -2.0f, 1.0f, 1.0f}},
};
// 1 - 2 RGB, alpha kept.
const Pixel kInverted2[2][3] = {
    {{0.8f, 0.6f, 0.4f, 1.0f}, {0.0f, 0.5f, 1.0f, 0.5f}, {-1.0f, -0.5f, 0.75f, 0.0f}},
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.6f, 0.2f, -0.2f, 0.8f}, {-3.0f, 3.0f, 0.0f, 1.0f}},
};

// The bool parameter is true for OpenCL and false for host memory.
class Render : public GainFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(Render, GainAndInvertPixelByPixel) {
  const bool opencl = GetParam();
  auto& instance = make();
  instance.set_input(input());
  instance.set("gain", number(2));
  RenderRequest request;
  request.opencl = opencl;

  auto result = instance.render(request);
  ASSERT_EQ(result.status, kOfxStatOK);
  EXPECT_EQ(result.used_opencl, opencl);
  // Counts images the effect fetched and still held when its render ended.
  EXPECT_EQ(result.unreleased_images, 0);
  expect_pixels(result.output, kGain2);

  instance.set("invert", flag(true));
  result = instance.render(request);
  ASSERT_EQ(result.status, kOfxStatOK);
  expect_pixels(result.output, kInverted2);
}

TEST_P(Render, OnlyTheRenderWindowIsWritten) {
  auto& instance = make();
  instance.set_input(input());
  instance.set("gain", number(2));
  RenderRequest request;
  request.opencl = GetParam();
  // The window is x1, y1, x2, y2 with the upper ends left out, so it covers x 1 and 2 of row 0
  // only.
  request.window = OfxRectI{1, 0, 3, 1};
  // The output starts at -7, a value this render cannot produce, so a pixel written outside the
  // window is noticed.
  request.output = HostImage(3, 2, -7.0f);
  const auto result = instance.render(request);
  ASSERT_EQ(result.status, kOfxStatOK);
  Pixel expected[2][3];
  for (auto& row : expected)
    for (auto& p : row) p = {-7, -7, -7, -7};
  expected[0][1] = kGain2[0][1];
  expected[0][2] = kGain2[0][2];
  expect_pixels(result.output, expected);
}

INSTANTIATE_TEST_SUITE_P(HostMemoryAndOpenCL, Render, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenCL" : "HostMemory"; });

TEST_F(GainFixture, RendersFromSeveralThreadsAtOnceMatchRendersOneAtATime) {
  // Four CPUs let the host split a host-memory render over several threads, which the count at the
  // end depends on.
  HostOptions options;
  options.cpus = 4;
  start(options);
  HostImage frame(40, 48);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = float(i % 97) / 97.0f;

  constexpr int kInstances = 4;
  std::vector<Instance*> instances;
  std::vector<HostImage> alone;
  // Instances 0 and 1 render on host memory, 2 and 3 on OpenCL. Gains run from 0.5 to 3.5 and the
  // odd instances invert, so a mix-up between instances changes the pixels.
  for (int i = 0; i < kInstances; ++i) {
    auto& instance = make();
    instance.set_input(frame);
    instance.set("gain", number(0.5 + i));
    instance.set("invert", flag(i % 2 == 1));
    RenderRequest request;
    request.opencl = i >= 2;
    const auto result = instance.render(request);
    ASSERT_EQ(result.status, kOfxStatOK);
    alone.push_back(result.output);
    instances.push_back(&instance);
  }

  // Sized up front so that each thread writes its own element and no lock is needed.
  std::vector<RenderResult> together(kInstances * 3);
  std::vector<std::thread> threads;
  for (int t = 0; t < kInstances * 3; ++t) {
    // Captures t by value because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      RenderRequest request;
      request.opencl = t % kInstances >= 2;
      together[static_cast<std::size_t>(t)] = instances[static_cast<std::size_t>(t % kInstances)]->render(request);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kInstances * 3; ++t) {
    EXPECT_EQ(together[static_cast<std::size_t>(t)].status, kOfxStatOK);
    // Compared exactly, without a tolerance, as each render repeats the same work on the same
    // path.
    EXPECT_EQ(together[static_cast<std::size_t>(t)].output.pixels, alone[static_cast<std::size_t>(t % kInstances)].pixels)
        << "render " << t;
  }

  // The host-memory renders spread their rows over threads the suite spawned.
  int spawned_renders = 0;
  for (const auto& text : logs())
    if (text.rfind("spawned ", 0) == 0 && std::stoi(text.substr(8)) > 1) ++spawned_renders;
  // Two host-memory renders ran alone and six of the twelve ran together, which makes 8. OpenCL
  // renders post no such line.
  EXPECT_EQ(spawned_renders, 2 + 2 * 3);
}

TEST_F(GainFixture, AFailedRenderReportsItsStatusAndMessage) {
  auto& instance = make();
  instance.set_input(input());
  // The effect accepts only float RGBA output, so a byte format makes it refuse before it fetches
  // an image.
  instance.set_clip_format(kOfxImageEffectOutputClipName, kOfxBitDepthByte, kOfxImageComponentRGBA);
  const auto result = instance.render(RenderRequest{});
  EXPECT_EQ(result.status, kOfxStatErrUnsupported);
  bool recorded = false;
  // Each render action overwrites the flag, so the last one decides.
  for (const auto& a : host_->actions())
    if (a.action == kOfxImageEffectActionRender) recorded = a.status == kOfxStatErrUnsupported;
  EXPECT_TRUE(recorded);
  const auto messages = host_->messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().type, kOfxMessageError);
  EXPECT_EQ(messages.back().id, "format");
  EXPECT_EQ(messages.back().text, "unsupported output");
  EXPECT_EQ(messages.back().target, "org.lumidrex.test.gain instance 1");
}

}  // namespace
}  // namespace lumidrex::ofxhost::test
