// Every built-in image decodes with the GPU library's PNG decoder exactly as OpenCV decodes it.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "lumidrex/testing/PngReference.h"
#include "lumidrex/film/damage/DamageImageSets.h"
#include "lumidrex/film/gate/OverscanBundleDefinition.h"
#include "lumidrex/film/overlay/ImageCache.h"

namespace lumidrex {
namespace {

using Images = std::vector<std::span<const std::uint8_t>>;

// Copies the list of spans, not the PNG bytes, which stay in the built-in data.
Images images_of(const ImageSet& set) { return {set.begin(), set.end()}; }

Images legend_of(const overlay::image_cache& cache) {
  const auto& item = cache.images().at(0);  // the three items hold one image
  return {{item.data, item.size}};
}

// images is a function, so the list of test parameters can be built from names alone and a set is
// fetched when its test runs.
struct BuiltinSet {
  std::string name;
  std::function<Images()> images;
};

// Each set once: the damage sets, the gate sets not shared with an earlier format, the legends.
std::vector<BuiltinSet> builtin_sets() {
  std::vector<BuiltinSet> sets = {{"Dust", [] { return images_of(dust_image_set()); }},
                                  {"Hairs", [] { return images_of(hairs_image_set()); }},
                                  {"Scratches", [] { return images_of(scratches_image_set()); }},
                                  {"FalseColorGradient", [] { return legend_of(overlay::false_color_gradient_image::instance()); }},
                                  {"FalseColorScale", [] { return legend_of(overlay::false_color_scale_image::instance()); }}};
  // Tells sets apart by address, not content. A set shared by several formats is tested once,
  // under the name of the first format that points to it.
  std::set<const ImageSet*> seen;
  const auto& formats = overscan_bundle_definitions();
  for (std::size_t f = 0; f < formats.size(); ++f) {
    std::vector<std::pair<std::string, const ImageSet*>> gate_sets = {
        {"PerforationNegative", formats[f].perforation_negative.images},
        {"PerforationPositive", formats[f].perforation_positive.images}};
    for (std::size_t s = 0; s < formats[f].shapes.size(); ++s)
      gate_sets.push_back({"Shape" + std::to_string(s), formats[f].shapes[s].images});
    // A null pointer means no set and is skipped before the insert. The lambda keeps just the
    // pointer, so the definitions must outlive the tests.
    for (const auto& [kind, set] : gate_sets)
      if (set && seen.insert(set).second)
        sets.push_back({"Format" + std::to_string(f) + kind, [set] { return images_of(*set); }});
  }
  return sets;
}

// GoogleTest finds this by its name and prints the set's name in reports in place of the raw bytes
// of the struct.
void PrintTo(const BuiltinSet& set, std::ostream* out) { *out << set.name; }

class BuiltinPngsTest : public ::testing::TestWithParam<BuiltinSet> {};

// An empty set fails at once, since the loop would otherwise pass without decoding anything.
TEST_P(BuiltinPngsTest, DecodeAsOpenCVDecodesThem) {
  const Images images = GetParam().images();
  ASSERT_FALSE(images.empty());
  for (std::size_t i = 0; i < images.size(); ++i) {
    test::expect_decodes_as_opencv(images[i], GetParam().name + " " + std::to_string(i));
    // A fatal failure inside a helper leaves the helper but not this loop, so the test has to stop
    // itself.
    if (HasFatalFailure()) return;
  }
}

// The set's name becomes the end of the test name, as in Dust, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Builtin, BuiltinPngsTest, ::testing::ValuesIn(builtin_sets()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumidrex
