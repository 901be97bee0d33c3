/*
 * Compares each stage of the halation kernel with a Python reference and checks its radii, working
 * size and edge cases. A Look holds the user values and feeds them both to the kernel's State and
 * to the reference as JSON, so the two sides cannot drift apart. An observer captures the
 * intermediate textures, and the reference computes each stage from the captured earlier ones,
 * which keeps an error in one stage from spreading into the next check. The remaining tests run
 * whole frames and look at opacity, halo shape, masking and texture reuse.
 */
#include "lumidrex/film/effects/Halation.h"

#include "StageCapture.h"
#include "lumidrex/gpu/GaussianBlur.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {

using test::Image;

// User values of the halation record.
struct Look {
  // The defaults give a visible glow, so a test only sets what it is about. basic_size is the
  // height in rows at which the effect works: 36 halves a 72-row source.
  float basic_size = 36, low = 0, high = 80, threshold = 80, local = 15, hue = 50, power = 40, smoothness = 0,
        blue = 0, global = 15, opacity = 80;
  bool mask_view = false;

  void apply(State& state) const {
    auto& h = state.halation_options;
    h.basic_size = basic_size;
    h.exposure.low.value = low;
    h.exposure.high.value = high;
    h.exposure.threshold.value = threshold;
    h.local_diffusion.value = local;
    h.hue.value = hue;
    h.power.value = power;
    h.smoothness.value = smoothness;
    h.blue_compensation.value = blue;
    h.global_diffusion.value = global;
    h.opacity.value = opacity;
    h.mask_view.mode = mask_view;
  }
  // The keys are what the reference script receives. threshold is left out on purpose, since the
  // kernel's result does not depend on it; a test below proves that.
  nlohmann::json params() const {
    return {{"basic_size", basic_size}, {"low", low},         {"high", high},
            {"local_diffusion", local}, {"hue", hue},         {"power", power},
            {"smoothness", smoothness}, {"blue_compensation", blue}, {"global_diffusion", global},
            {"opacity", opacity},       {"mask_view", mask_view}};
  }
};

// The names must equal those the kernel reports to its observer. Their order also fixes where each
// stage's image lies in the reference input: stage k of a run is at first + 1 + k.
const std::vector<std::string> kStages = {"resampled", "eroded",           "smoothed", "mask",
                                          "dilated",   "mask_blurred",     "contrast", "contrast_blurred",
                                          "halation",  "layer_base"};

class HalationTest : public test::FilmKernelTest {
 protected:
  Image run_look(const Look& look, const Image& source) {
    State state;
    look.apply(state);
    HalationKernel kernel(queue, state, nullptr, nullptr, true);
    return run(kernel, source);
  }

  // Kernel lengths GaussianBlur takes for the red and green radii (no reduced copy).
  std::vector<int> taps(float red, float green) {
    GaussianBlur blur(queue, nullptr, nullptr, math::float4{red, green, 0.0f, 0.0f}, ChannelsTransform{},
                      QVRT_ADDRESS_CLAMP, 1e-8f, true);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(blur.get_scale(0).horizontal, 1.0f) << "the test expects radii below the reduction";
    return {blur.get_weight_count(0, true), blur.get_weight_count(1, true)};
  }

  // Every stage of every run against OpenCV and numpy, each from the GPU's results of the
  // stages before it, in one reference call.
  void expect_stages_match(const std::vector<std::pair<Look, Image>>& runs) {
    std::vector<Image> images;
    nlohmann::json cases = nlohmann::json::array();
    // Grows in step with cases: entry i here is judged against block i of the reference result, so
    // each push to one needs a push to the other.
    std::vector<std::pair<std::string, Image>> checks;  // what, the GPU's result
    int width = 0, height = 0;
    for (const auto& [look, source] : runs) {
      State state;
      look.apply(state);
      test::StageCapture capture{queue, {}};
      HalationKernel kernel(queue, state, nullptr, nullptr, true);
      kernel.set_stage_observer(capture.observer());
      const Image output = run(kernel, source);

      const Image& resampled = capture.at("resampled");
      // The radii follow the height of the resampled picture, not of the source. A 96x72 source at
      // basic_size 36 gets the radii of 36 rows.
      const auto radii = halation_radii(state.halation_options, static_cast<float>(resampled.height));
      const float grow = remap_parameter(state.halation_options.power) + 1.0f;
      nlohmann::json params = look.params();
      // Two pairs of red and green kernel lengths: one for the plain radii, one for the radii
      // widened by the power setting. The reference thereby cuts its Gaussians at the same length
      // as the GPU.
      params["taps"] = {taps(radii(0), radii(1)), taps(radii(0) * grow, radii(1) * grow)};
      // Index of this run's source in the shared image list. A run adds one source and ten stage
      // slots, so runs start at 0, 11 and 22.
      params["first"] = images.size();
      images.push_back(source);
      for (const auto& name : kStages) {
        const bool ran = capture.images.count(name) != 0;
        // A stage that did not run still fills its slot, with the resampled picture, to keep the
        // stride of 11. It gets no case, so the filler is not checked.
        images.push_back(ran ? capture.at(name) : resampled);
        if (!ran) continue;
        cases.push_back(params);
        cases.back()["stage"] = name;
        checks.emplace_back(name, capture.at(name));
      }
      cases.push_back(params);
      cases.back()["stage"] = "output";
      checks.emplace_back("output", output);
      // The reference returns blocks of one common size, so that size has to hold the largest
      // source of all runs.
      width = std::max(width, source.width);
      height = std::max(height, source.height);
    }
    const Image want = test::reference("Halation_reference.py", cases, images, width, height);
    for (std::size_t i = 0; i < checks.size(); ++i) {
      const auto& [what, got] = checks[i];
      // Block i starts at row i * height, and a smaller result sits in its top left corner. With a
      // common height of 72, case 3 begins at row 216, and a 48x36 stage reads only 36 rows of 48
      // pixels there.
      Image expected(got.width, got.height);
      for (int y = 0; y < got.height; ++y)
        std::copy_n(want.at(0, static_cast<int>(i) * height + y), got.width * 4, expected.at(0, y));
      // Stages are stored as half floats; the layer reads the same stages as the reference.
      EXPECT_TRUE(test::images_near(got, expected, what == "output" ? 1e-4f : 1e-3f)) << what << " " << cases[i].dump();
    }
  }
};

TEST_F(HalationTest, StagesMatchOpenCVAndNumpy) {
  Look smoothed;  // 96x72 at 36 rows: half size, both erosions and blends
  smoothed.smoothness = 40;
  smoothed.blue = 50;
  smoothed.power = 60;
  smoothed.hue = 30;
  smoothed.local = 30;

  Look shown;  // at its own size: the layer reads the source itself; mask view
  shown.mask_view = true;

  Look sharp;  // half size without smoothing: the layer reads the bicubic resample
  sharp.low = 20;
  sharp.high = 60;
  sharp.global = 60;
  sharp.opacity = 100;
  sharp.power = 0;
  // The three looks take different paths through the kernel: smoothing on, no resize at all, and a
  // resize without smoothing. Together they show that skipped stages leave the later ones correct.
  expect_stages_match({{smoothed, test::highlights_image(96, 72)},
                       {shown, test::highlights_image(48, 36)},
                       {sharp, test::highlights_image(96, 72)}});
}

TEST_F(HalationTest, RadiiAndWorkingSizeFollowTheFrameHeight) {
  states::Halation halation;  // local 2.4, smoothness 0, global 0.225, hue 0.5
  auto r = halation_radii(halation, 1080.0f);
  // At 1080 rows the local part counts in full: 2.4 + 0.174 = 2.574 for red. Green is red times
  // hue, here 1.287.
  EXPECT_NEAR(r(0), 2.4f + 0.7734f * 0.225f, 1e-5f);
  EXPECT_NEAR(r(1), (2.4f + 0.7734f * 0.225f) * 0.5f, 1e-5f);
  r = halation_radii(halation, 540.0f);  // a 540-row source works at its own size: k = 0.5
  // Only the local part shrinks with the height; the global part stays at 0.174, giving 1.374.
  EXPECT_NEAR(r(0), 1.2f + 0.7734f * 0.225f, 1e-5f);
  halation.smoothness.value = 100;
  halation.hue.value = 0;
  r = halation_radii(halation, 1080.0f);
  // Full smoothness widens the local part by a third, 2.4 to 3.2, and leaves the global part
  // alone. Hue 0 takes the green radius to exactly zero.
  EXPECT_NEAR(r(0), 2.4f * 4.0f / 3.0f + 0.7734f * 0.225f, 1e-5f);
  EXPECT_EQ(r(1), 0.0f);
  halation.basic_size = 0;  // from a state file: no infinite radius
  r = halation_radii(halation, 1.0f);
  // Both parts vanish here, the global one included, so a zero basic_size yields exact zeros and
  // not a value from a division by zero.
  EXPECT_EQ(r(0), 0.0f);
  EXPECT_EQ(r(1), 0.0f);
  Look degenerate;
  degenerate.basic_size = 0;  // one working pixel, radius 0: still a frame
  EXPECT_EQ(run_look(degenerate, test::highlights_image(8, 6)).width, 8);

  TextureDesc frame;
  frame.width = 3840;
  frame.height = 2160;
  // 2160 rows shrink to 1080, and the width follows by the same factor, 3840 to 1920.
  auto work = working_desc(frame, 1080.0f, TextureDesc::PixelFormat::half_float);
  EXPECT_EQ(work.width, 1920u);
  EXPECT_EQ(work.height, 1080u);
  EXPECT_EQ(work.mem_flags, TextureDesc::kDeviceOnly);
  frame.width = 1000;
  frame.height = 700;
  // A frame with fewer rows than the working height keeps its size: the effect never enlarges its
  // input.
  work = working_desc(frame, 1080.0f, TextureDesc::PixelFormat::float32);
  EXPECT_EQ(work.width, 1000u);
  EXPECT_EQ(work.height, 700u);
}

TEST_F(HalationTest, OpacityZeroIsTheSourceAndThresholdTakesNoPart) {
  const Image source = test::highlights_image(40, 30);
  Look off;
  off.opacity = 0;
  // Exact equality also rules out a trip through the resampled picture, which would not give back
  // the source's own pixels.
  EXPECT_EQ(run_look(off, source).pixels, source.pixels);
  off.mask_view = true;  // the mask view of no glow: black with the source alpha
  const Image shown = run_look(off, source);
  for (std::size_t i = 0; i < shown.pixels.size(); ++i)
    ASSERT_EQ(shown.pixels[i], i % 4 == 3 ? source.pixels[i] : 0.0f) << i;

  Look low, high;
  low.threshold = 0;
  high.threshold = 100;
  // The extremes of the range are compared, 0 and 100, so any influence of the threshold would
  // show.
  EXPECT_EQ(run_look(low, source).pixels, run_look(high, source).pixels);
}

// The halo's reach along the row through a white dot on black: red beyond green. Blue is not
// spread: it stays the source's beyond the one pixel that the resample's sub-pixel shift reaches.
TEST_F(HalationTest, WhiteDotGivesARedHaloWiderThanTheGreenAndNoBlue) {
  const int n = 48;
  Image source = test::constant_image(n, n, 0.0f, 0.0f, 0.0f, 1.0f);
  // The dot covers rows and columns 23 and 24, so its centre lies between pixels, at 23.5.
  for (int y = n / 2 - 1; y <= n / 2; ++y)
    for (int x = n / 2 - 1; x <= n / 2; ++x) std::fill_n(source.at(x, y), 4, 1.0f);
  Look look;
  // Working height equals source height, so no reduction blurs the dot before the effect does.
  look.basic_size = static_cast<float>(n);
  look.local = 60;
  const Image got = run_look(look, source);

  // Returns the largest distance to the right of column 24 at which the channel is still above
  // 0.001. It scans the whole row and does not stop at the first dark pixel.
  const auto reach = [&](int channel) {
    int last = 0;
    for (int d = 1; d < n / 2; ++d)
      if (got.at(n / 2 + d, n / 2)[channel] > 1e-3f) last = d;
    return last;
  };
  EXPECT_GT(reach(0), reach(1));
  EXPECT_GT(reach(1), 1);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (std::max(std::abs(x - n / 2 + 0.5f), std::abs(y - n / 2 + 0.5f)) > 2.0f) {
        // The distance is measured from the centre at 23.5. Column 25 is 1.5 away and exempt,
        // column 26 is 2.5 away and must have no blue at all.
        ASSERT_EQ(got.at(x, y)[2], 0.0f) << x << "," << y;
      }
}

// The visible-frame mask multiplies the glow only; without a mask (or with nullptr) none applies.
TEST_F(HalationTest, VisibleFrameMaskMultipliesOnlyTheGlow) {
  const Image source = test::highlights_image(40, 30);
  Image half = test::constant_image(40, 30, 1.0f, 1.0f, 1.0f, 1.0f);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x) std::fill_n(half.at(x, y), 3, 0.0f);

  Look look;
  State state;
  look.apply(state);
  HalationKernel kernel(queue, state, nullptr, nullptr, true);
  const Image free = run(kernel, source);
  // The same kernel runs without, with and again without the mask, so the test also covers state
  // left over between frames.
  kernel.set_overscan_mask(upload(half));
  const Image masked = run(kernel, source);
  kernel.set_overscan_mask(nullptr);
  EXPECT_EQ(run(kernel, source).pixels, free.pixels);

  bool glowed = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(masked.at(x, y)[c], x < 20 ? source.at(x, y)[c] : free.at(x, y)[c]) << x << "," << y;
        // Only the masked columns count here: they must glow in the free run, or their equality
        // with the source would prove nothing.
        glowed |= x < 20 && free.at(x, y)[c] != source.at(x, y)[c];
      }
  EXPECT_TRUE(glowed);
}

TEST_F(HalationTest, WorkTexturesGoBackToThePoolAndAMissingSourceIsRefused) {
  const auto source = upload(test::highlights_image(64, 48));
  const auto destination = test::texture(queue, 64, 48);
  Look look;
  look.smoothness = 50;
  State state;
  look.apply(state);
  HalationKernel kernel(queue, state, nullptr, nullptr, true);
  // Warm-up frame: it may create textures. The frame between the two stats calls must then find
  // each one in the pool and hand it back.
  kernel.process(source, destination);
  const auto before = TexturePool::shared().stats();
  kernel.process(source, destination);
  const auto after = TexturePool::shared().stats();
  EXPECT_EQ(after.misses, before.misses);
  EXPECT_EQ(after.leased_items, before.leased_items);

  HalationKernel empty(queue, state, nullptr, destination, true);
  // Caught by hand instead of with EXPECT_THROW because the text is checked too. It names
  // kernel_bilinear, not the halation itself.
  try {
    empty.process();
    FAIL() << "a halation without a source ran";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "get_encoder_size must be defined for kernel: kernel_bilinear");
  }
}

}  // namespace
}  // namespace lumidrex
