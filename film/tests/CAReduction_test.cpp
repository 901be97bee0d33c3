#include "lumidrex/film/effects/CAReduction.h"

#include <cmath>

#include "FilmKernelFixture.h"
#include "StageCapture.h"
#include "lumidrex/gpu/EdgesDetector.h"
#include "lumidrex/gpu/GaussianBlur.h"
#include "lumidrex/gpu/MorphKernel.h"

namespace lumidrex {
namespace {

using test::Image;

class CAReductionTest : public test::FilmKernelTest {
 protected:
  // One launch of a CA device kernel with its two extra textures bound after the source and
  // destination (and, for the overlay, the two remapped values).
  Image launch(const std::string& name, const Image& source, const Image& first, const Image& second,
               const std::vector<float>& values, int width, int height) {
    const auto a = upload(first), b = upload(second);
    const auto destination = upload(Image(width, height));
    Kernel kernel(queue, name, upload(source), destination, true);
    kernel.encode_handler = [&](CommandEncoder& encoder) {
      encoder.set(a, 2);
      encoder.set(b, 3);
      for (std::size_t i = 0; i < values.size(); ++i) encoder.set(values[i], static_cast<std::uint32_t>(4 + i));
      return CommandEncoder::Size{};
    };
    kernel.process();
    return download(destination);
  }
};

// A working copy with bright edges, saturated colours of every hue and darker areas.
Image hue_wheel(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float hue = static_cast<float>(x) / static_cast<float>(width - 1);
      const float value = 0.2f + 0.8f * static_cast<float>(y) / static_cast<float>(height - 1);
      float* p = image.at(x, y);
      for (int c = 0; c < 3; ++c) {
        const float k = std::fmod(hue * 6.0f + static_cast<float>(4 - 2 * c) + 6.0f, 6.0f);
        p[c] = value * (1.0f - std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f) * 0.85f);
      }
      p[3] = 0.75f;
    }
  return image;
}

TEST_F(CAReductionTest, OverlayPassMatchesNumpy) {
  const Image s = hue_wheel(24, 10);
  const Image edges = test::ramp_image(24, 10, 0.0f, 0.6f);
  const Image highlights = test::ramp_image(24, 10, 0.3f, 1.1f);
  for (const auto& [amount, details] : {std::pair{0.5f, 0.75f}, std::pair{1.0f, 1.5f}, std::pair{0.1f, 0.25f}}) {
    const Image got = launch("kernel_ca_reduction_overlay", s, edges, highlights, {amount, details}, 24, 10);
    const nlohmann::json params = {{"pass", "overlay"}, {"amount", amount}, {"details", details}};
    EXPECT_TRUE(images_near(got, test::reference("CAReduction_reference.py", params, {s, edges, highlights}, 24, 10), 1e-4f))
        << amount;
  }
}

TEST_F(CAReductionTest, ReductionPassMatchesNumpyWithSmallerMaps) {
  const Image source = hue_wheel(20, 12);
  const Image mask = test::ramp_image(10, 6, 0.0f, 0.8f);  // sampled bilinearly up to the frame
  const Image average = test::ramp_image(10, 6, 0.1f, 0.9f);
  const Image got = launch("kernel_ca_reduction", source, mask, average, {}, 20, 12);
  EXPECT_TRUE(images_near(got, test::reference("CAReduction_reference.py", {{"pass", "reduction"}}, {source, mask, average},
                                         20, 12),
                          3e-4f));
}

TEST_F(CAReductionTest, WorkingCopyHasBasicSizeLinesAtMost) {
  EXPECT_EQ(CAReductionKernel::working_size(3840, 2160, 720.0f), (std::pair<std::uint64_t, std::uint64_t>{1280, 720}));
  EXPECT_EQ(CAReductionKernel::working_size(1280, 720, 720.0f), (std::pair<std::uint64_t, std::uint64_t>{1280, 720}));
  EXPECT_EQ(CAReductionKernel::working_size(640, 360, 720.0f), (std::pair<std::uint64_t, std::uint64_t>{640, 360}));
  EXPECT_EQ(CAReductionKernel::working_size(1000, 1081, 720.0f), (std::pair<std::uint64_t, std::uint64_t>{666, 720}));
}

TEST_F(CAReductionTest, AmountZeroLeavesOnlyTheLabRoundTrip) {
  State state;
  state.input.ca_reduction.enabled = true;
  state.input.ca_reduction.amount.value = 0.0f;
  CAReductionKernel kernel(queue, state, nullptr, nullptr, true);
  // A tall narrow frame: 2160 lines analysed at 720.
  const Image source = test::ramp_image(24, 2160, 0.0f, 1.0f);
  const Image got = run(kernel, source);
  EXPECT_TRUE(images_near(got, test::reference("ColorUtils_reference.py", {{"which", 6}}, {source}, 24, 2160), 3e-4f));
  EXPECT_TRUE(images_near(got, source, 3e-4f));
}

// Every pass with the record's defaults, each from the GPU's result of the pass before it:
// details 50 gives the blur radius 3, the averaging size 3 and the detail factor 0.75, amount
// 50 the strength 0.5. Resample, blur, fringe path, dilation and chroma mix against numpy and
// OpenCV; the edge map and the chroma average against the library's kernels with the stated
// options.
TEST_F(CAReductionTest, PassesTakeTheStatedRadiiSizesAndFactors) {
  State state;
  state.input.ca_reduction.enabled = true;
  state.input.ca_reduction.basic_size = 24;  // a 48-line frame at half size
  test::StageCapture capture{queue, {}};
  CAReductionKernel kernel(queue, state, nullptr, nullptr, true);
  kernel.set_stage_observer(capture.observer());
  const Image source = test::highlights_image(64, 48);
  const Image output = run(kernel, source);

  const Image& working = capture.at("working");
  ASSERT_EQ(working.width, 32);
  ASSERT_EQ(working.height, 24);
  const auto reference = [&](const nlohmann::json& params, const std::vector<Image>& images, int w, int h) {
    return test::reference("CAReduction_reference.py", params, images, w, h);
  };
  EXPECT_TRUE(images_near(working, reference({{"pass", "working"}}, {source}, 32, 24), 1e-5f));

  GaussianBlur lengths(queue, nullptr, nullptr, math::float4{3.0f, 3.0f, 3.0f, 0.0f}, ChannelsTransform{}, 0, 0.001f,
                       true);
  ASSERT_EQ(lengths.get_scale(0).horizontal, 1.0f) << "the reference expects no reduced copy";
  const nlohmann::json blur = {{"pass", "blurred"}, {"radius", 3.0f}, {"taps", lengths.get_weight_count(0, true)}};
  // The blur's channels pass through half floats.
  EXPECT_TRUE(images_near(capture.at("blurred"), reference(blur, {working}, 32, 24), 1e-3f));

  const auto edges = test::texture(queue, 32, 24);
  EdgesDetector(queue, EdgesDetector::Options{1.0f, 2.0f, 3.0f, 4.0f}, upload(working), edges, true).process();
  EXPECT_TRUE(images_near(capture.at("edges"), download(edges), 1e-6f));

  const Image& path = capture.at("path");
  const nlohmann::json overlay = {{"pass", "overlay"}, {"amount", 0.5f}, {"details", 0.75f}};
  EXPECT_TRUE(images_near(path, reference(overlay, {working, capture.at("edges"), capture.at("blurred")}, 32, 24), 1e-4f));
  float strongest = 0.0f;
  for (std::size_t i = 0; i < path.pixels.size(); ++i)
    if (i % 4 != 3) strongest = std::max(strongest, path.pixels[i]);
  EXPECT_GT(strongest, 0.05f) << "the frame gives no fringe path to check";

  EXPECT_TRUE(images_near(capture.at("dilated"), reference({{"pass", "dilated"}}, {path}, 32, 24), 0.0f));

  const auto averaged = test::texture(queue, 32, 24);
  SaturationAverage(queue, upload(working), averaged, 3, 1, true).process();
  EXPECT_TRUE(images_near(capture.at("averaged"), download(averaged), 1e-6f));

  EXPECT_TRUE(images_near(output,
                          reference({{"pass", "reduction"}}, {source, capture.at("dilated"), capture.at("averaged")}, 64, 48),
                          3e-4f));
}

// A red/cyan fringe along a bright vertical edge: the mean chroma of the fringe columns falls.
TEST_F(CAReductionTest, ReducesASyntheticRedCyanFringe) {
  constexpr int w = 96, h = 48;
  Image frame(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float* p = frame.at(x, y);
      const float v = x < w / 2 ? 0.05f : 1.0f;
      p[0] = p[1] = p[2] = v;
      if (x == w / 2 - 2 || x == w / 2 - 1) p[0] = 0.9f, p[1] = 0.15f, p[2] = 0.15f;  // red fringe on the dark side
      if (x == w / 2 || x == w / 2 + 1) p[0] = 0.35f, p[1] = 1.0f, p[2] = 1.0f;       // cyan fringe on the bright side
      p[3] = 1.0f;
    }
  const auto fringe_chroma = [&](const Image& image) {
    double sum = 0;
    for (int y = 4; y < h - 4; ++y)
      for (int x = w / 2 - 2; x < w / 2 + 2; ++x) {
        const float* p = image.at(x, y);
        sum += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
      }
    return sum / ((h - 8) * 4);
  };
  State state;
  state.input.ca_reduction.enabled = true;
  state.input.ca_reduction.amount.value = 100.0f;
  CAReductionKernel kernel(queue, state, nullptr, nullptr, true);
  const Image got = run(kernel, frame);
  const double before = fringe_chroma(frame), after = fringe_chroma(got);
  EXPECT_LT(after, 0.6 * before) << before << " -> " << after;
  // Away from the edge the picture keeps its colour.
  EXPECT_NEAR(got.at(5, 20)[0], frame.at(5, 20)[0], 3e-3f);
  EXPECT_NEAR(got.at(w - 5, 20)[1], frame.at(w - 5, 20)[1], 3e-3f);
}

// Without a source or a destination nothing can be written: a clear error, not a silent return.
TEST_F(CAReductionTest, MissingTexturesAreRefused) {
  State state;
  state.input.ca_reduction.enabled = true;
  const auto frame = upload(test::ramp_image(8, 6));
  struct Case {
    std::shared_ptr<TextureHolder> source, destination;
    const char* message;
  };
  const std::vector<Case> cases = {
      {nullptr, frame, "Unable to run kernel kernel_ca_reduction: no source texture is set"},
      {frame, nullptr, "Unable to run kernel kernel_ca_reduction: no destination texture is set"}};
  for (const Case& c : cases) {
    CAReductionKernel kernel(queue, state, c.source, c.destination, true);
    try {
      kernel.process();
      ADD_FAILURE() << "ran without " << (c.source ? "a destination" : "a source");
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace lumidrex
