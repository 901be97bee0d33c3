#include "lumidrex/film/gate/GateCache.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GateTestSupport.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/film/gate/GateRepository.h"
#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/gpu/TextureInput.h"

namespace lumidrex {
namespace {

using test::Image;

// An opaque 48 x 27 PNG of one colour, red as given.
std::vector<std::uint8_t> flat_png(int red) {
  std::vector<std::uint8_t> bytes;
  cv::imencode(".png", cv::Mat(27, 48, CV_8UC4, cv::Scalar(0, 0, red, 255)), bytes);
  return bytes;
}

// Super 35mm under another id, every gate shape drawing from gates and both perforation
// layers from strips.
std::shared_ptr<OverscanBundleDefinition> format_drawing_from(const std::string& id, const ImageSet& gates,
                                                              const ImageSet& strips) {
  auto definition = std::make_shared<OverscanBundleDefinition>(
      *find_by_id(gate_repository(), fnv1a64("film_gates_academy_super_35mm_137")));
  definition->id = id;
  for (auto& shape : definition->shapes) shape.images = &gates;
  definition->perforation_negative.images = definition->perforation_positive.images = &strips;
  return definition;
}

class GateCacheTest : public test::FilmKernelTest {
 protected:
  TextureDesc target(std::uint64_t width, std::uint64_t height) const {
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    return desc;
  }

  static std::string log_text() {
    std::ifstream in(log_path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(GateCacheTest, RebuildsOnlyWhenTheRecordChanges) {
  const test::SyntheticFormat format(true, true);
  impl::gates_cache cache;
  const states::Overscan base;
  cache.set_bundle(format.bundle);
  cache.set_state(base);
  const auto first = cache.gate_for(queue, target(32, 18), false);
  ASSERT_NE(first, nullptr);

  struct Change {
    const char* name;
    std::function<void(states::Overscan&)> apply;
    bool rebuilds;
  };
  const std::vector<Change> changes = {
      {"the same record", [](states::Overscan&) {}, false},
      {"enabled", [](states::Overscan& s) { s.enabled = !s.enabled; }, false},
      {"defocus below 1e-5", [](states::Overscan& s) { s.gate_defocus.value += 5e-6f; }, false},
      {"exposure below 0.001", [](states::Overscan& s) { s.exposure += 0.0005f; }, false},
      {"gate shape", [](states::Overscan& s) { s.gate_shape_id = "film_gate_neat_rounded"; }, true},
      {"perforation mode", [](states::Overscan& s) { s.perforation_mode = 1; }, true},
      {"flip", [](states::Overscan& s) { s.flip = true; }, true},
      {"static gate", [](states::Overscan& s) { s.static_gate = false; }, true},
      {"defocus", [](states::Overscan& s) { s.gate_defocus.value = 1.0f; }, true},
  };
  for (const auto& change : changes) {
    cache.set_state(base);
    const auto before = cache.stats().rebuilds;
    const auto split = cache.gate_for(queue, target(32, 18), false);
    states::Overscan changed = base;
    change.apply(changed);
    cache.set_state(changed);
    EXPECT_EQ(cache.stats().rebuilds - before, change.rebuilds ? 1u : 0u) << change.name;
    if (!change.rebuilds) {
      EXPECT_EQ(cache.gate_for(queue, target(32, 18), false), split) << change.name;
    }
  }

  cache.set_state(base);
  const auto rebuilds = cache.stats().rebuilds;
  cache.set_bundle(format.bundle);
  EXPECT_EQ(cache.stats().rebuilds, rebuilds) << "the same format";
  const test::SyntheticFormat other(true, true, "synthetic_other");
  cache.set_bundle(other.bundle);
  EXPECT_EQ(cache.stats().rebuilds, rebuilds + 1) << "another format";
  cache.clear();
  EXPECT_EQ(cache.stats().rebuilds, rebuilds + 2);
  EXPECT_EQ(cache.stats().gates, 0u);
}

TEST_F(GateCacheTest, EntriesAreKeptApartByTheirWholeKey) {
  const test::SyntheticFormat format(true, true);
  impl::gates_cache cache;
  cache.set_bundle(format.bundle);
  cache.set_state(states::Overscan{});
  const auto strip = cache.perforation_for(queue, target(8, 18), true);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(cache.perforation_for(queue, target(8, 18), true), strip) << "one frame: every draw hits";
  EXPECT_NE(cache.perforation_for(queue, target(8, 18), false), strip) << "the fit flag";
  EXPECT_NE(cache.perforation_for(queue, target(8, 19), true), strip) << "the height";
  EXPECT_EQ(cache.stats().perforations, 3u);
  states::Overscan positive;
  positive.perforation_mode = 1;
  cache.set_state(positive);
  EXPECT_EQ(cache.stats().perforations, 0u) << "a settings change empties the cache";
}

TEST_F(GateCacheTest, EntriesKeepTheirQueueUntilTheCacheIsEmptied) {
  cl_command_queue own = another_queue();
  ASSERT_NE(own, nullptr);

  const test::SyntheticFormat format(true, true);
  impl::gates_cache cache;
  cache.set_bundle(format.bundle);
  cache.set_state(states::Overscan{});
  // Kept here, so that emptying the cache frees no texture and lets go of the entries' hold only.
  const auto gate = cache.gate_for(own, target(32, 18), false);
  const auto strip = cache.perforation_for(own, target(8, 18), true);
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(strip, nullptr);
  // Kernels' own caches and commands in flight hold the queue too; the stored entries hold it once more.
  ASSERT_EQ(clFinish(own), CL_SUCCESS);
  const cl_uint held = reference_count(own);
  cache.clear();
  ASSERT_EQ(clFinish(own), CL_SUCCESS);
  EXPECT_EQ(reference_count(own), held - 1) << "an emptied cache lets the queue go";
  clReleaseCommandQueue(own);
}

// A frame fitted to 32 x 18 (scale 0: the target's width, the frame's proportions), optionally
// mirrored, and cut: left and right 8 columns (32 - floor(0.75 x 32)) at full height, the
// middle 16 columns in bands of 5 rows (18 - floor(0.75 x 18)) at the top and the bottom.
TEST_F(GateCacheTest, GateFramesAreFittedMirroredAndCut) {
  const test::SyntheticFormat format(true, true);
  impl::gates_cache cache;
  cache.set_bundle(format.bundle);
  std::vector<Image> got;
  for (const bool flip : {false, true}) {
    states::Overscan overscan;
    overscan.flip = flip;
    cache.set_state(overscan);
    const auto split = cache.gate_for(queue, target(32, 18), false);
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->desc.width, 32u);
    ASSERT_EQ(split->desc.height, 18u);
    // The pieces put back together; the middle rows between the bands stay empty.
    Image frame(32, 18);
    const auto paste = [&frame](const Image& piece, int x0, int y0) {
      for (int y = 0; y < piece.height; ++y)
        for (int x = 0; x < piece.width; ++x) std::copy_n(piece.at(x, y), 4, frame.at(x0 + x, y0 + y));
    };
    const Image left = download(split->gate_left), right = download(split->gate_right);
    const Image top = download(split->gate_top), bottom = download(split->gate_bottom);
    ASSERT_EQ(std::make_pair(left.width, left.height), std::make_pair(8, 18));
    ASSERT_EQ(std::make_pair(right.width, right.height), std::make_pair(8, 18));
    ASSERT_EQ(std::make_pair(top.width, top.height), std::make_pair(16, 5));
    ASSERT_EQ(std::make_pair(bottom.width, bottom.height), std::make_pair(16, 5));
    paste(left, 0, 0);
    paste(right, 24, 0);
    paste(top, 8, 0);
    paste(bottom, 8, 13);
    got.push_back(frame);
  }
  Image want = test::reference("GateCache_reference.py", nlohmann::json::array({{{"flip", false}}, {{"flip", true}}}),
                               {format.gate}, 32, 18);
  for (int y = 0; y < want.height; ++y)
    for (int x = 8; x < 24; ++x)
      if (y % 18 >= 5 && y % 18 < 13) std::fill_n(want.at(x, y), 4, 0.0f);
  EXPECT_TRUE(test::images_near(test::stacked(got), want, 1e-5f));
}

// Defocus 100 maps to 25; the shapes' reference width is 3840, so on a frame fitted to
// 640 x 360 the radius is 25 x 360 / 3840, with the quadratic profile of the fast blur.
TEST_F(GateCacheTest, DefocusBlursByTheFittedFramesScale) {
  const test::SyntheticFormat format(true, true);
  ASSERT_EQ(format.bundle->shapes.front().patch.type_params.reference_size, 3840u);
  impl::gates_cache cache;
  cache.set_bundle(format.bundle);
  states::Overscan soft;
  soft.gate_defocus.value = 100.0f;
  cache.set_state(soft);
  const auto blurred = cache.gate_for(queue, target(640, 360), false);
  ASSERT_NE(blurred, nullptr);

  TextureInput input(queue);
  ASSERT_FALSE(input.load_from_image(std::vector<std::uint8_t>((*format.bundle->shapes.front().images)[0].begin(),
                                                               (*format.bundle->shapes.front().images)[0].end())));
  const auto fitted = test::texture(queue, 640, 360);
  ResampleKernel(queue, input.get_texture(), fitted, 0, true).process();
  FastBlur(queue, fitted, fitted, 25.0f * 360.0f / 3840.0f, 1, true).process();
  const auto left = TextureHolder::Crop(fitted, 0.0f, 0.75f, 0.0f, 0.0f);
  EXPECT_TRUE(test::images_near(download(blurred->gate_left), download(left), 1e-6f));
}

// Super 35mm with two frames in every set, told apart by their red: the draws follow the
// frame choice rules.
TEST_F(GateCacheTest, FramesAreChosenByTheDrawRules) {
  const ImageSet gates = make_image_set({flat_png(0), flat_png(200)});
  const ImageSet strips = make_image_set({flat_png(0), flat_png(200)});
  const auto definition = format_drawing_from("synthetic_two_frames", gates, strips);
  const auto frame_of = [this](const std::shared_ptr<TextureHolder>& texture) {
    return download(texture).at(0, 0)[0] > 0.4f ? 1 : 0;
  };
  const TextureDesc size = target(32, 18);
  const auto gate = [&](impl::gates_cache& cache) { return frame_of(cache.gate_for(queue, size, false)->gate_left); };
  const auto strip = [&](impl::gates_cache& cache) { return frame_of(cache.perforation_for(queue, size, true)->texture); };

  impl::gates_cache cache;
  cache.set_bundle(definition);
  states::Overscan overscan;
  ASSERT_TRUE(overscan.static_gate);
  cache.set_state(overscan);
  const int first = gate(cache);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(gate(cache), first) << "a static gate keeps its first frame";

  // The last strip index starts at 0, so the first strip is frame 1; no strip repeats the one before.
  for (const int mode : {0, 1}) {
    overscan.perforation_mode = mode;
    cache.set_state(overscan);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(strip(cache), (i + 1) % 2) << "mode " << mode << " request " << i;
  }
  // Mode OFF draws without that rule: among 40 strips some follow one of the same frame.
  overscan.perforation_mode = 2;
  cache.set_state(overscan);
  int previous = strip(cache), repeats = 0;
  for (int i = 0; i < 40; ++i) {
    const int frame = strip(cache);
    repeats += frame == previous;
    previous = frame;
  }
  EXPECT_GT(repeats, 0);

  overscan.static_gate = false;
  cache.set_state(overscan);
  previous = gate(cache);
  for (int i = 0; i < 8; ++i) {
    const int frame = gate(cache);
    EXPECT_NE(frame, previous) << "a moving gate never repeats the frame before";
    previous = frame;
  }

  // Mode OFF draws from the positive strips also when no rebuild ever saw another mode.
  impl::gates_cache fresh;
  fresh.set_state(overscan);
  fresh.set_bundle(definition);
  EXPECT_NE(fresh.perforation_for(queue, size, true), nullptr);
}

// A seed restarts the draws as a rebuild does: a moving gate of five frames takes the same
// frames again, and the two-frame strips start again from frame 1 although the last strip
// drawn before the seed was frame 1 too.
TEST_F(GateCacheTest, ASeedRestartsTheDraws) {
  const ImageSet gates = make_image_set({flat_png(0), flat_png(51), flat_png(102), flat_png(153), flat_png(204)});
  const ImageSet strips = make_image_set({flat_png(0), flat_png(51)});
  const auto definition = format_drawing_from("synthetic_seeded", gates, strips);
  const auto frame_of = [this](const std::shared_ptr<TextureHolder>& texture) {
    return static_cast<int>(std::lround(download(texture).at(0, 0)[0] * 5.0f));
  };
  const TextureDesc size = target(32, 18);

  impl::gates_cache cache;
  cache.set_bundle(definition);
  states::Overscan overscan;
  overscan.static_gate = false;
  cache.set_state(overscan);
  const auto draws = [&] {
    std::vector<int> frames;
    for (int i = 0; i < 9; ++i) {
      frames.push_back(frame_of(cache.gate_for(queue, size, false)->gate_left));
      frames.push_back(frame_of(cache.perforation_for(queue, size, true)->texture) + 10);
    }
    return frames;
  };
  cache.seed(9);
  const std::vector<int> first = draws();
  ASSERT_EQ(first.back(), 11) << "the last strip is frame 1";
  cache.seed(9);
  EXPECT_EQ(draws(), first);
}

TEST_F(GateCacheTest, ModeOffStillSuppliesPositiveStrips) {
  const test::SyntheticFormat format(true, true);
  impl::gates_cache cache;
  cache.set_bundle(format.bundle);
  for (const int mode : {0, 1, 2}) {
    states::Overscan overscan;
    overscan.perforation_mode = mode;
    cache.set_state(overscan);
    const auto strip = cache.perforation_for(queue, target(6, 27), true);
    ASSERT_NE(strip, nullptr) << "mode " << mode;
    const Image got = download(strip->texture);
    // Away from the holes the softened strip keeps its own colour: red on negatives, green on positives.
    const float* p = got.at(5, 13);
    if (mode == 0)
      EXPECT_GT(p[0], p[1]) << "negative";
    else
      EXPECT_GT(p[1], p[0]) << "mode " << mode << " uses the positive strips";
  }
}

// A frame that does not decode is logged, gives nothing and is not kept: the next request
// decodes it again and logs again.
TEST_F(GateCacheTest, AFrameThatDoesNotDecodeIsLoggedAndTriedAgain) {
  std::vector<std::uint8_t> cut;
  cv::imencode(".png", cv::Mat(27, 48, CV_8UC4, cv::Scalar(0, 0, 0, 255)), cut);
  cut.resize(40);  // the signature and the header, no pixel data
  const ImageSet broken = make_image_set({cut});
  auto definition = std::make_shared<OverscanBundleDefinition>(
      *find_by_id(gate_repository(), fnv1a64("film_gates_academy_super_35mm_137")));
  definition->id = "synthetic_undecodable";
  for (auto& shape : definition->shapes) shape.images = &broken;
  definition->perforation_negative.images = definition->perforation_positive.images = &broken;

  impl::gates_cache cache;
  cache.set_bundle(definition);
  cache.set_state(states::Overscan{});
  const std::string line = " **** Gate patch cache error: image buffer is not VALID. message = ";
  const auto logged = [&](std::size_t from) {
    const std::string text = log_text().substr(from);
    std::size_t count = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
  };
  const std::size_t before = log_text().size();
  EXPECT_EQ(cache.gate_for(queue, target(32, 18), false), nullptr);
  EXPECT_EQ(logged(before), 1u);
  EXPECT_EQ(cache.gate_for(queue, target(32, 18), false), nullptr);
  EXPECT_EQ(logged(before), 2u) << "nothing was kept: decoded and logged again";
  EXPECT_EQ(cache.perforation_for(queue, target(32, 18), true), nullptr);
  EXPECT_EQ(logged(before), 3u);
  EXPECT_EQ(cache.stats().gates, 0u);
  EXPECT_EQ(cache.stats().perforations, 0u);
}

TEST_F(GateCacheTest, AShapeTheFormatLacksIsLoggedAndYieldsNothing) {
  impl::gates_cache cache;
  cache.set_bundle(find_by_id(gate_repository(), fnv1a64("film_gates_super_16mm_166")));
  states::Overscan overscan;
  overscan.id = "film_gates_super_16mm_166";
  overscan.gate_shape_id = "film_gate_neat_sharp";  // Super 16mm spells it film_gate_neat_Sharp
  cache.set_state(overscan);
  EXPECT_EQ(cache.gate_for(queue, target(32, 18), false), nullptr);
  EXPECT_NE(log_text().find("GateCache exception: Lumidrex error: Gate film_gate_neat_sharp not found: "),
            std::string::npos);
}

// The cache keeps the first definition of an id; a definition of that id must draw the same
// frames, or the cache would read image sets that may have died.
std::shared_ptr<OverscanBundleDefinition> with_other_frames(const OverscanBundleDefinition& format) {
  auto other = std::make_shared<OverscanBundleDefinition>(
      *find_by_id(gate_repository(), fnv1a64("film_gates_academy_super_35mm_137")));
  other->id = format.id;
  return other;
}

TEST(GateCacheContract, OneFormatIdDrawsOneSetOfFrames) {
  const test::SyntheticFormat format(true, true, "synthetic_contract");
  EXPECT_TRUE(same_frames(*format.bundle, *test::SyntheticFormat(true, true, "synthetic_contract").bundle));
  const auto& super35 = *find_by_id(gate_repository(), fnv1a64("film_gates_academy_super_35mm_137"));
  EXPECT_TRUE(same_frames(super35, *find_by_id(make_gate_repository(), fnv1a64(super35.id))));
  auto swapped = std::make_shared<OverscanBundleDefinition>(*format.bundle);
  std::swap(swapped->perforation_negative.images, swapped->perforation_positive.images);
  EXPECT_FALSE(same_frames(*format.bundle, *swapped));
  EXPECT_FALSE(same_frames(*format.bundle, *with_other_frames(*format.bundle)));
}

TEST(GateCacheContract, DebugBuildsStopOnAHeldIdWithOtherFrames) {
#ifdef NDEBUG
  GTEST_SKIP() << "the cache checks the contract in debug builds";
#else
  const test::SyntheticFormat format(true, true, "synthetic_contract");
  const auto other = with_other_frames(*format.bundle);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        impl::gates_cache cache;
        cache.set_bundle(format.bundle);
        cache.set_bundle(other);
      },
      "one format id, one definition");
#endif
}

}  // namespace
}  // namespace lumidrex
