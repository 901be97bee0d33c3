/*
 * Runs the bloom kernel on small synthetic highlight frames and compares its passes with
 * independent results. A Look fills the kernel's State through apply and the numpy script's
 * parameters through params, so both sides start from one set of values. A stage observer captures
 * the intermediate textures, and a stage is recomputed from captured stages before it, which keeps
 * an error in one pass out of the checks of later ones. Further tests pin down zero diffusion,
 * zero impact, the overscan mask, the reuse of pooled textures and a missing source.
 */
#include "lumidrex/film/effects/Bloom.h"

#include "StageCapture.h"
#include "lumidrex/gpu/EdgesDetector.h"
#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {

using test::Image;

// User values of the bloom record.
struct Look {
  // diffusion and details are percentages, divided by 100 in expect_library_stages; the three edge
  // values reach the edge detector unscaled.
  float basic_size = 36, upper = 80, diffusion = 70, brightness = 50, inverse_radius = 32, falloff = 30,
        lights = 100, details = 50, edge_radius = 5, edge_width = 4, edge_strength = 2, impact = 60,
        saturation = 100;
  bool mask_view = false;

  void apply(State& state) const {
    auto& b = state.bloom_options;
    b.basic_size = basic_size;
    b.bloom.thresholds.upper_value = upper;
    b.bloom.diffusion_amount.value = diffusion;
    b.bloom.brightness_amplify.value = brightness;
    b.bloom.inverse_mask.edge_radius = inverse_radius;
    b.falloff.value = falloff;
    b.lights_mask_level.value = lights;
    b.edges_mask.details_radius.value = details;
    b.edges_mask.edge_radius = edge_radius;
    b.edges_mask.edge_width = edge_width;
    b.edges_mask.edge_strength = edge_strength;
    b.impact.value = impact;
    b.saturation.value = saturation;
    b.mask_view.mode = mask_view;
  }
  // Leaves out the blur and edge fields: the script receives those stages as finished images, so
  // it needs no radius for them.
  nlohmann::json params() const {
    return {{"upper_value", upper},     {"falloff", falloff}, {"brightness_amplify", brightness},
            {"lights_mask_level", lights}, {"impact", impact},   {"saturation", saturation},
            {"mask_view", mask_view}};
  }
};

// The order fixes where an image lies in the list given to the script: name k is at first + 1 + k,
// behind the run's source. Nine names make ten images a run, so the edges of the second run are
// image 10 + 1 + 1 = 12.
const std::vector<std::string> kStages = {"working",    "edges",    "threshold", "inverse", "diffused",
                                          "brightness", "emission", "masked",    "glow"};

class BloomTest : public test::FilmKernelTest {
 protected:
  struct Captured {
    test::StageCapture stages;
    Image output;
  };

  Captured capture(const Look& look, const Image& source) {
    State state;
    look.apply(state);
    Captured got{test::StageCapture{queue, {}}, {}};
    FilmBloomKernel kernel(queue, state, nullptr, nullptr, true);
    // Has to be attached before run, since the stages are collected while the kernel processes.
    kernel.set_stage_observer(got.stages.observer());
    got.output = run(kernel, source);
    return got;
  }

  Image run_look(const Look& look, const Image& source) {
    State state;
    look.apply(state);
    FilmBloomKernel kernel(queue, state, nullptr, nullptr, true);
    return run(kernel, source);
  }

  // The library's FastBlur of an image by radius, in a float texture.
  Image fast_blur(const Image& image, float radius) {
    const auto texture = upload(image);
    // Blurs in place: one texture is both source and destination.
    FastBlur(queue, texture, texture, radius, true).process();
    return download(texture);
  }

  // The stages that the library's blurs and edge map make, from the GPU's stages before them,
  // with the radii and options the record gives.
  void expect_library_stages(const Look& look, const test::StageCapture& stages) {
    // The default 70 gives d = 0.7 and so the radii 12 * 0.7 = 8.4 for diffused, 36 * 0.7 = 25.2
    // for glow and 32 * 12 * 0.7 = 268.8 for the inverse mask.
    const float d = look.diffusion / 100.0f;
    Image reversed = stages.at("threshold");
    // Inverts the colours and leaves every fourth float, the alpha, as it is.
    for (std::size_t i = 0; i < reversed.pixels.size(); ++i)
      if (i % 4 != 3) reversed.pixels[i] = 1.0f - reversed.pixels[i];
    EXPECT_TRUE(test::images_near(stages.at("inverse"), fast_blur(reversed, look.inverse_radius * 12.0f * d), 1e-6f));
    // Into half-float work textures, beside float ones here.
    EXPECT_TRUE(test::images_near(stages.at("diffused"), fast_blur(stages.at("threshold"), 12.0f * d), 1e-3f));
    EXPECT_TRUE(test::images_near(stages.at("glow"), fast_blur(stages.at("masked"), 36.0f * d), 1e-3f));

    EdgesDetector::Options options;
    options.detail = look.details / 100.0f;
    options.blur_radius = look.edge_radius;
    options.radius = look.edge_width;
    options.edge_strength = look.edge_strength;
    // Starts from the captured working copy, so a resampling error cannot show up as an edge
    // error.
    const auto working = upload(stages.at("working"));
    const auto edges = test::texture(queue, working->get_width(), working->get_height());
    EdgesDetector(queue, options, working, edges, true).process();
    EXPECT_TRUE(test::images_near(stages.at("edges"), download(edges), 1e-6f));
  }
};

// Collects the images and cases of three looks first, then calls the script once and compares its
// answer band by band. cases and checks grow together, so index i means the same check in both.
TEST_F(BloomTest, StagesMatchNumpyAndTheLibrarysBlurs) {
  Look defaults;  // 96x72 at 36 rows: half size
  Look shown;     // threshold 0.5, every colour emits fully; grey added light in the mask view
  shown.upper = 100;
  shown.falloff = 0;
  shown.saturation = 0;
  shown.mask_view = true;
  shown.lights = 40;
  shown.details = 20;
  shown.edge_width = 2;
  shown.edge_strength = 6;
  Look strong;  // threshold 1, only highlights emit; at its own size
  strong.upper = 0;
  strong.falloff = 100;
  strong.diffusion = 30;
  strong.brightness = 100;
  strong.impact = 100;
  strong.inverse_radius = 8;
  const std::vector<std::pair<Look, Image>> runs = {{defaults, test::highlights_image(96, 72)},
                                                    {shown, test::highlights_image(96, 72)},
                                                    {strong, test::highlights_image(48, 36)}};

  std::vector<Image> images;
  nlohmann::json cases = nlohmann::json::array();
  std::vector<std::pair<std::string, Image>> checks;
  for (const auto& [look, source] : runs) {
    const Captured got = capture(look, source);
    expect_library_stages(look, got.stages);
    nlohmann::json params = look.params();
    // Index of this run's source, taken before the push: 0, 10 and 20 for the three runs.
    params["first"] = images.size();
    images.push_back(source);
    for (const auto& name : kStages) images.push_back(got.stages.at(name));
    // The stages that expect_library_stages does not cover, and the final output, which is no
    // captured stage and comes from got.output.
    for (const auto& name : {"working", "threshold", "brightness", "emission", "masked", "output"}) {
      cases.push_back(params);
      cases.back()["stage"] = name;
      // name is a character pointer here; without the std::string the comparison would be between
      // addresses, not texts.
      checks.emplace_back(name, name == std::string("output") ? got.output : got.stages.at(name));
    }
  }
  const Image want = test::reference("Bloom_reference.py", cases, images, 96, 72);
  // The answer stacks one band of 72 rows per case, each 96 pixels wide. Check 7, the threshold of
  // the second run, starts at row 7 * 72 = 504; a 48x36 stage takes the top left corner of its
  // band.
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const auto& [what, got] = checks[i];
    Image expected(got.width, got.height);
    for (int y = 0; y < got.height; ++y)
      std::copy_n(want.at(0, static_cast<int>(i) * 72 + y), got.width * 4, expected.at(0, y));
    // Work textures of the default format hold half floats.
    EXPECT_TRUE(test::images_near(got, expected, what == "output" || what == "working" ? 1e-5f : 1e-3f))
        << what << " " << cases[i].dump();
  }
}

// diffusion_amount 0: the emission, inverse-mask and glow blurs have radius 0.
TEST_F(BloomTest, DiffusionZeroGivesRadiusZero) {
  Look look;
  look.diffusion = 0;
  const Captured got = capture(look, test::highlights_image(96, 72));
  const Image& threshold = got.stages.at("threshold");
  // Compared bit for bit: a blur of radius 0 must hand the pixels through unchanged.
  EXPECT_EQ(got.stages.at("diffused").pixels, threshold.pixels);
  const Image& inverse = got.stages.at("inverse");
  for (std::size_t i = 0; i < inverse.pixels.size(); ++i)
    ASSERT_EQ(inverse.pixels[i], i % 4 == 3 ? threshold.pixels[i] : 1.0f - threshold.pixels[i]) << i;
  EXPECT_TRUE(test::images_near(got.stages.at("glow"), got.stages.at("masked"), 1e-3f));
}

TEST_F(BloomTest, ImpactZeroIsTheSource) {
  const Image source = test::highlights_image(40, 30);
  Look off;
  off.impact = 0;
  // Exact equality, so the picture itself must not pass through the reduced working copy or a
  // rounding step on its way to the output.
  EXPECT_EQ(run_look(off, source).pixels, source.pixels);
  off.mask_view = true;  // the added light alone: none, with the source alpha
  const Image shown = run_look(off, source);
  for (std::size_t i = 0; i < shown.pixels.size(); ++i)
    ASSERT_EQ(shown.pixels[i], i % 4 == 3 ? source.pixels[i] : 0.0f) << i;
}

TEST_F(BloomTest, VisibleFrameMaskMultipliesOnlyTheGlow) {
  const Image source = test::highlights_image(40, 30);
  // White on columns 0 to 19, black on 20 to 39, with alpha 1 throughout.
  Image half = test::constant_image(40, 30, 1.0f, 1.0f, 1.0f, 1.0f);
  for (int y = 0; y < 30; ++y)
    for (int x = 20; x < 40; ++x) std::fill_n(half.at(x, y), 3, 0.0f);
  State state;
  Look{}.apply(state);
  FilmBloomKernel kernel(queue, state, nullptr, nullptr, true);
  const Image free = run(kernel, source);
  kernel.set_overscan_mask(upload(half));
  const Image masked = run(kernel, source);
  // A null mask takes the earlier one off; the same kernel must then repeat its unmasked result
  // exactly.
  kernel.set_overscan_mask(nullptr);
  EXPECT_EQ(run(kernel, source).pixels, free.pixels);

  // Guards against an empty proof: if the bloom added nothing in the right half, the mask check
  // there would hold without any masking.
  bool glowed = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      for (int c = 0; c < 4; ++c) {
        // Under the black half the source shows, not black, because the mask scales the added
        // light and leaves the picture alone.
        ASSERT_EQ(masked.at(x, y)[c], x >= 20 ? source.at(x, y)[c] : free.at(x, y)[c]) << x << "," << y;
        glowed |= x >= 20 && free.at(x, y)[c] != source.at(x, y)[c];
      }
  EXPECT_TRUE(glowed);
}

TEST_F(BloomTest, WorkTexturesGoBackToThePoolAndAMissingSourceIsRefused) {
  const auto source = upload(test::highlights_image(64, 48));
  const auto destination = test::texture(queue, 64, 48);
  State state;
  Look{}.apply(state);
  FilmBloomKernel kernel(queue, state, nullptr, nullptr, true);
  // Warms the pool up, so that the second run can be expected to find each texture it asks for.
  kernel.process(source, destination);
  const auto before = TexturePool::shared().stats();
  kernel.process(source, destination);
  const auto after = TexturePool::shared().stats();
  // No new miss means the second run allocated nothing through the pool, and an equal lease count
  // means it handed back what it took.
  EXPECT_EQ(after.misses, before.misses);
  EXPECT_EQ(after.leased_items, before.leased_items);

  // Has a destination but no source, so the run must end in the exception below. The text is
  // compared in full, including the kernel it names.
  FilmBloomKernel empty(queue, state, nullptr, destination, true);
  try {
    empty.process();
    FAIL() << "a bloom without a source ran";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "get_encoder_size must be defined for kernel: kernel_box_average");
  }
}

}  // namespace
}  // namespace lumidrex
