/*
 * Runs the StreamTransform kernel over small ramp images and checks the result against simple
 * expectations or a Python reference, then checks StreamLutCache on its own. curve_space and
 * with_tables build a colour space from curve parameters and Table entries, and the fixture's
 * transform wraps it in a kernel and returns the processed image. The spaces point into the Table
 * entries, so a Table must outlive the spaces made from it. The LUT cache is shared by the whole
 * process, so the fixture empties it around each test; the entry counts depend on that.
 */
#include "lumidrex/film/effects/StreamTransform.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "FilmKernelFixture.h"
#include "lumidrex/film/StreamLutCache.h"
#include "lumidrex/gpu/DeviceCache.h"

namespace lumidrex {
namespace {

using test::Image;

// Rec.709-style power curve with a linear toe.
constexpr QVRT_GammaParameters kGamma = {1, 0.45f, 0.018f, 4.5f, 0.099f, 1.099f, 0.081f};
// A camera log curve: log = 0.24719 log10(5.555556 lin + 0.052272) + 0.385537, straight below 0.010591.
constexpr QVRT_LogParameters kLog = {1,         10.f,      0.247190f, 0.385537f, 5.555556f, 0.052272f,
                                     0.010591f, 0.149658f, 5.367655f, 0.092809f, 3.32192809f};

// A table of fixed pseudo-random entries, red fastest, then green, then blue; also as the
// N x N^2 image the reference reads.
struct Table {
  std::uint32_t size;
  std::vector<float> entries;

  // The cast to size_t comes first so that the whole product is taken in the wider type; n = 5
  // gives 5 * 5 * 5 * 4 = 500 floats.
  Table(std::uint32_t n, unsigned seed) : size(n), entries(static_cast<std::size_t>(n) * n * n * 4) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (float& v : entries) v = unit(rng);
  }
  // Passes a raw pointer into entries, with four channels per entry.
  LutDataRef ref() const { return LutDataRef{1, size, 4, entries.data()}; }
  Image image() const {
    // For size 5 this is a 5 x 25 image: 125 pixels of four floats, the same 500 values in the
    // same order, so entries can be assigned without reshuffling.
    Image i(static_cast<int>(size), static_cast<int>(size * size));
    i.pixels = entries;
    return i;
  }
};

StreamColorSpace curve_space(bool gamma, bool log) {
  StreamColorSpace s;
  s.id = "curves";
  // The function counts as identity only when both curves are off. The parameters of both are
  // filled in regardless, so the enabled flags alone tell the cases apart.
  s.transform_func.is_identity = gamma || log ? 0 : 1;
  s.transform_func.cs_params.gamma = kGamma;
  s.transform_func.cs_params.gamma.enabled = gamma;
  s.transform_func.cs_params.log = kLog;
  s.transform_func.cs_params.log.enabled = log;
  return s;
}

StreamColorSpace with_tables(StreamColorSpace s, const Table& forward, const Table& inverse) {
  // The id is part of the cache key, so the suffix keeps this space apart from the curves-only
  // one.
  s.id += "+tables";
  s.transform_lut.is_identity = 0;
  s.transform_lut.forward = forward.ref();
  s.transform_lut.inverse = inverse.ref();
  return s;
}

// Every channel within tolerance of the reference, relative beyond 1 (the log curves reach far).
::testing::AssertionResult near_relative(const Image& got, const Image& want, double tolerance) {
  for (std::size_t i = 0; i < want.pixels.size(); ++i) {
    const double w = want.pixels[i], g = got.pixels[i];
    // Written as a negated <= so that a NaN, which fails any comparison, is reported as a
    // mismatch. With tolerance 2e-5, a wanted 0.5 allows 2e-5 of error and a wanted 10 allows
    // 2e-4.
    if (!(std::fabs(g - w) <= tolerance * std::max(1.0, std::fabs(w))))
      return ::testing::AssertionFailure() << "value " << i << ": got " << g << ", want " << w;
  }
  return ::testing::AssertionSuccess();
}

class StreamTransformTest : public test::FilmKernelTest {
 protected:
  void SetUp() override {
    FilmKernelTest::SetUp();
    StreamLutCache::instance().clear();
  }
  void TearDown() override {
    // Emptied before the base class tears down, the reverse of the order in SetUp.
    StreamLutCache::instance().clear();
    FilmKernelTest::TearDown();
  }
  Image transform(const Image& source, const StreamColorSpace& space, QVRT_TransformDirection direction,
                  float impact) {
    // The kernel gets no textures here; run takes the source image and returns the output. Each
    // call makes a new kernel, but LUTs cached by an earlier call in the same test remain
    // available.
    StreamTransform kernel(queue, nullptr, nullptr, space, direction, impact, true);
    return run(kernel, source);
  }
};

TEST_F(StreamTransformTest, ImpactZeroGivesTheClampedSource) {
  const Table forward(5, 1), inverse(4, 2);
  // Curves and tables are all switched on, so a trace of either in the output would show that
  // impact 0 had not cancelled them.
  const StreamColorSpace space = with_tables(curve_space(true, true), forward, inverse);
  const Image source = test::ramp_image(15, 10, -0.5f, 1.5f);
  for (const auto direction : {QVRT_Forward, QVRT_Inverse}) {
    const Image got = transform(source, space, direction, 0.0f);
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
      const float in = source.pixels[i];
      // Every fourth value is alpha, which passes through unclamped: -0.5 in a colour channel
      // becomes 0, but in alpha it stays -0.5.
      ASSERT_EQ(got.pixels[i], i % 4 == 3 ? in : std::clamp(in, 0.0f, 1.0f)) << "direction " << direction << " " << i;
    }
  }
}

TEST_F(StreamTransformTest, IdentitySpaceReturnsTheInput) {
  const Image source = test::ramp_image(15, 10, -0.5f, 1.5f);
  for (const auto direction : {QVRT_Forward, QVRT_Inverse, QVRT_None}) {
    const Image got = transform(source, StreamColorSpace{}, direction, 1.0f);
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
      const float in = source.pixels[i];
      // Inside [0, 1] the full-impact mix lands on the colour itself; beyond it, up to rounding.
      if (in >= 0.0f && in <= 1.0f) {
        ASSERT_EQ(got.pixels[i], in) << i;
      }
      ASSERT_NEAR(got.pixels[i], in, 1e-6f) << i;
    }
  }
  // The identity space's LUT is the one-entry placeholder, as a 3D texture.
  const auto lut = StreamLutCache::instance().get(queue, StreamColorSpace{}, QVRT_Forward);
  // Stops the test here on a null LUT, since the next lines dereference it.
  ASSERT_TRUE(lut);
  EXPECT_EQ(lut->get_lut_size(), 1u);
  EXPECT_EQ(lut->get_texture()->get_type(), TextureDesc::Type::texture3d);
}

// The gamma and log branches, the table branch (forward rescale, clamped and mirrored
// addressing) and both together, against numpy from the space's parameters.
TEST_F(StreamTransformTest, CurvesAndTablesMatchNumpy) {
  // One table serves as both forward and inverse, so the reference script needs just one table
  // image.
  const Table table(5, 17);
  struct Case {
    bool gamma, log, with_table;
    QVRT_TransformDirection direction;
    float impact;
  };
  // Curves alone, the table alone and both together, in both directions; impacts of 0.6 and 0.75
  // also exercise the mix with the source.
  const Case cases[] = {
      {true, false, false, QVRT_Forward, 1.0f}, {true, false, false, QVRT_Inverse, 1.0f},
      {false, true, false, QVRT_Forward, 1.0f}, {false, true, false, QVRT_Inverse, 1.0f},
      {true, true, false, QVRT_Forward, 0.6f},  {true, true, false, QVRT_Inverse, 1.0f},
      {false, false, true, QVRT_Forward, 1.0f}, {false, false, true, QVRT_Inverse, 0.75f},
      {true, false, true, QVRT_Forward, 1.0f},  {false, true, true, QVRT_Inverse, 1.0f},
  };
  // Negative values reach the log of the smallest normal float; the forward table sees -0.01..1.009.
  const Image source = test::ramp_image(12, 9, -0.05f, 1.05f);
  // Reads count consecutive floats starting at fields, so it relies on the parameter structs
  // keeping their floats adjacent and in declared order after enabled. Gamma yields 1 + 6 numbers
  // and log 1 + 10.
  const auto as_json = [](const float* fields, std::size_t count, std::uint32_t enabled) {
    nlohmann::json j = {enabled};
    for (std::size_t i = 0; i < count; ++i) j.push_back(fields[i]);
    return j;
  };
  nlohmann::json params = nlohmann::json::array();
  std::vector<Image> results;
  for (const Case& c : cases) {
    StreamColorSpace space = curve_space(c.gamma, c.log);
    if (c.with_table) space = with_tables(space, table, table);
    const auto& p = space.transform_func.cs_params;
    params.push_back({{"gamma", as_json(&p.gamma.base, 6, p.gamma.enabled)},
                      {"log", as_json(&p.log.base, 10, p.log.enabled)},
                      {"direction", c.direction},
                      {"function", c.gamma || c.log},
                      {"table", c.with_table},
                      {"impact", c.impact}});
    // Pushed in step with params, because the stacked results are compared value by value with one
    // reference for the whole list.
    results.push_back(transform(source, space, c.direction, c.impact));
  }
  const Image want = test::reference("StreamTransform_reference.py", params, {source, table.image()}, source.width,
                                     source.height);
  EXPECT_TRUE(near_relative(test::stacked(results), want, 2e-5));
}

TEST_F(StreamTransformTest, CacheUploadsEachSpaceOncePerQueue) {
  auto& cache = StreamLutCache::instance();
  const Table forward(3, 5), inverse(3, 6);
  const StreamColorSpace space = with_tables(curve_space(true, false), forward, inverse);
  const auto first = cache.get(queue, space, QVRT_Forward);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->get_lut_size(), 3u);
  std::vector<float> texels;
  // get_bytes returns something true on failure, hence ASSERT_FALSE. The 3 x 3 x 3 table must come
  // back as its 108 floats unchanged.
  ASSERT_FALSE(first->get_texture()->get_bytes(texels));
  EXPECT_EQ(texels, forward.entries);
  StreamColorSpace renamed = space;
  renamed.name = "not part of the key";
  // The same pointer means the cached LUT was reused rather than uploaded again.
  EXPECT_EQ(cache.get(queue, renamed, QVRT_Forward), first);

  // Every part of the key makes its own LUT.
  std::vector<StreamColorSpace> others(8, space);
  // Each copy differs from space in a single field, so a LUT of its own proves that this field
  // belongs to the key.
  others[0].id = "other";
  others[1].expandable = 1;
  others[2].transform_func.cs_params.log.enabled = 1;
  others[3].transform_func.cs_params.gamma.enabled = 0;
  others[4].type = QVRT_Camera;
  // The log curve is disabled in this space, yet its parameters still count towards the key.
  others[5].transform_func.cs_params.log.base = 2.0f;
  others[6].transform_func.cs_params.gamma.base = 0.5f;
  // Size and channel count match the original table; only the data differs.
  others[7].transform_lut.forward = inverse.ref();
  for (const auto& other : others) EXPECT_NE(cache.get(queue, other, QVRT_Forward), first);
  const auto backward = cache.get(queue, space, QVRT_Inverse);
  EXPECT_NE(backward, first);
  ASSERT_FALSE(backward->get_texture()->get_bytes(texels));
  EXPECT_EQ(texels, inverse.entries);
  // The first LUT, the eight variants and the inverse make 1 + 8 + 1 = 10; the renamed space adds
  // none. The count also shows that the variants differ from one another, which the comparisons
  // with first do not.
  EXPECT_EQ(cache.size(), 10u);

  // Another queue: uploaded again.
  const void* other_queue = gpu_device_cache::instance().get_default_command_queue();
  // The check below means something only if the device cache handed out a different queue from the
  // fixture's.
  ASSERT_NE(other_queue, queue);
  const auto elsewhere = cache.get(other_queue, space, QVRT_Forward);
  ASSERT_TRUE(elsewhere);
  EXPECT_NE(elsewhere, first);
  EXPECT_EQ(elsewhere->get_texture()->get_command_queue(), other_queue);
  // Emptied before the queue is returned, so that the cache keeps no LUT for a queue someone else
  // may take next.
  cache.clear();
  gpu_device_cache::instance().return_command_queue(other_queue);
}

TEST_F(StreamTransformTest, WithoutALutTheKernelBindsThePlaceholderWithItsFlagOff) {
  // Tables the cache cannot upload: three channels, and no data.
  std::vector<float> rgb(27 * 3, 0.5f);
  // With both curves off, only the table could change the picture.
  StreamColorSpace three = curve_space(false, false);
  three.transform_lut.is_identity = 0;
  three.transform_lut.forward = LutDataRef{1, 3, 3, rgb.data()};
  StreamColorSpace empty = three;
  empty.id = "no data";
  // The forward table copied from three is still there, but only the inverse, which has no data,
  // is requested from this space.
  empty.transform_lut.inverse = LutDataRef{1, 3, 4, nullptr};
  EXPECT_FALSE(StreamLutCache::instance().get(queue, three, QVRT_Forward));
  EXPECT_FALSE(StreamLutCache::instance().get(queue, empty, QVRT_Inverse));
  // A failed get must not leave an entry behind.
  EXPECT_EQ(StreamLutCache::instance().size(), 0u);

  const Image source = test::ramp_image(9, 6);
  // Had the constant 0.5 table been applied, the ramp would have come out flat; an exact match
  // shows that the lookup was skipped even at full impact.
  EXPECT_EQ(transform(source, three, QVRT_Forward, 1.0f).pixels, source.pixels);
  EXPECT_EQ(transform(source, empty, QVRT_Inverse, 1.0f).pixels, source.pixels);
}

}  // namespace
}  // namespace lumidrex
