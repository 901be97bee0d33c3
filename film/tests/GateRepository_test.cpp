/*
 * Checks the built-in film formats against a hand-made table: window geometry, zoom ranges, output
 * texture sizes, shape lookup, and the order of the formats. The tests reach a definition by
 * hashing its text id and looking it up in the shared repository, then call its zoom and size
 * functions with plain texture descriptions. Those functions need only sizes, so no queue or image
 * is created here. The tests leave the repository as it is and do not depend on each other's
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "lumidrex/core/Hash.h"
#include "lumidrex/film/gate/GateRepository.h"

namespace lumidrex {
namespace {

// An unknown id throws with the id in the message, so a misspelt name fails its test instead of
// dereferencing null. The result is a plain reference, so callers rely on the repository keeping
// the definition.
const OverscanBundleDefinition& format(const char* id) {
  const auto& definition = find_by_id(gate_repository(), fnv1a64(id));
  if (!definition) throw std::runtime_error(std::string("no format ") + id);
  return *definition;
}

TextureDesc desc(std::uint64_t width, std::uint64_t height) {
  TextureDesc d;
  d.width = width;
  d.height = height;
  return d;
}

// The window's size truncated to whole pixels, as the overscan kernel passes it.
TextureDesc opening(const OverscanBundleDefinition& definition) {
  const math::float2 size = definition.gate_size();
  return desc(static_cast<std::uint64_t>(size(0)), static_cast<std::uint64_t>(size(1)));
}

// Centres are fractions and sizes are pixels: across a frame 4096 wide, as used for Super 8mm
// further down, 0.53955 is pixel 2210.
struct Numbers {
  const char* id;
  float centre_x, centre_y, width, height;
  float fill_1080p;  // fill zoom of a 1920 x 1080 picture
};

// Centres and sizes worked out by hand from the window table; fill zooms as published.
TEST(GateRepository, GeometryOfEveryFormat) {
  const std::vector<Numbers> table = {
      {"film_gates_super_8mm_133", 0.53955f, 0.5f, 2860, 2154, 1.19887f},
      {"film_gates_standard_16mm_137", 0.501709f, 0.5f, 2870, 2154, 1.04134f},
      {"film_gates_super_16mm_166", 0.547511f, 0.5f, 3680, 2154, 1.21797f},
      {"film_gates_ultra_16mm_185", 0.50293f, 0.49911f, 3360, 1850, 1.07692f},
      {"film_gates_academy_super_35mm_137", 0.501709f, 0.5f, 2870, 2154, 1.04134f},
      {"film_gates_widescreen_35mm_185", 0.502197f, 0.499395f, 2866, 1580, 1.06816f},
      {"film_gates_ultra_panavision_65mm_276", 0.499405f, 0.498575f, 7210, 2700, 1.55878f},
  };
  for (const Numbers& n : table) {
    SCOPED_TRACE(n.id);
    const OverscanBundleDefinition& definition = format(n.id);
    // The table's centres are rounded decimals, hence a tolerance, while the sizes are whole
    // numbers and are compared as floats.
    EXPECT_NEAR(definition.gate_center()(0), n.centre_x, 1e-5);
    EXPECT_NEAR(definition.gate_center()(1), n.centre_y, 1e-5);
    EXPECT_FLOAT_EQ(definition.gate_size()(0), n.width);
    EXPECT_FLOAT_EQ(definition.gate_size()(1), n.height);
    EXPECT_NEAR(definition.fill_zoom(desc(1920, 1080), opening(definition)), n.fill_1080p, 1e-5);
  }
}

TEST(GateRepository, ZoomRangesAndTheirEnds) {
  // lens_zoom takes the opening before the picture, scale_zoom and fill_zoom the picture before
  // the opening. All are TextureDesc, so swapped arguments still compile.
  const TextureDesc picture = desc(1920, 1080);
  for (const auto& [id, lens_minimum] : {std::pair{"film_gates_super_8mm_133", 0.80484f},
                                         std::pair{"film_gates_ultra_panavision_65mm_276", 0.27635f}}) {
    SCOPED_TRACE(id);
    const OverscanBundleDefinition& definition = format(id);
    states::Overscan overscan;
    overscan.lens_zoom.value = overscan.lens_zoom.min;
    EXPECT_NEAR(definition.lens_zoom(overscan, opening(definition), picture), lens_minimum, 1e-5);
    overscan.lens_zoom.value = overscan.lens_zoom.max;
    // Exactly 1, without tolerance: the top of the lens range must leave the size unchanged, as
    // must the bottom of the scale range below.
    EXPECT_EQ(definition.lens_zoom(overscan, opening(definition), picture), 1.0f);
    overscan.scale.value = overscan.scale.min;
    EXPECT_EQ(definition.scale_zoom(overscan, picture, opening(definition)), 1.0f);
    overscan.scale.value = overscan.scale.max;
    EXPECT_FLOAT_EQ(definition.scale_zoom(overscan, picture, opening(definition)),
                    definition.fill_zoom(picture, opening(definition)));
    // Halfway along the scale the zoom is the mean of 1 and the fill zoom, so it grows linearly:
    // for Super 8mm (1 + 1.19887) / 2 = 1.09944.
    overscan.scale.value = 50;
    EXPECT_FLOAT_EQ(definition.scale_zoom(overscan, picture, opening(definition)),
                    (1.f + definition.fill_zoom(picture, opening(definition))) / 2);
  }
}

TEST(GateRepository, GateTextureSizes) {
  const OverscanBundleDefinition& definition = format("film_gates_super_8mm_133");
  TextureDesc frame = desc(4096, 2254);
  // Format and label are set on the frame alone, so finding them in the result shows that they
  // come from the frame and not from the target.
  frame.pixel_format = TextureDesc::PixelFormat::half_float;
  frame.label = "gate";
  states::Overscan overscan;
  // Fit to height: the target's height with the frame's aspect, floor(4096 x 1080 / 2254).
  const TextureDesc fitted = definition.gate_texture_desc(overscan, desc(1920, 1080), frame, true);
  // The exact quotient is 1962.59, so rounding to nearest would give 1963. The height of 1056.56
  // in the next case tells the two apart in the same way.
  EXPECT_EQ(fitted.width, 1962u);
  EXPECT_EQ(fitted.height, 1080u);
  EXPECT_EQ(fitted.pixel_format, TextureDesc::PixelFormat::half_float);
  EXPECT_EQ(fitted.label, "gate");
  // By width at scale 0 (zoom 1): 1920 wide, floor(1920 / 4096 x 2254) high.
  const TextureDesc wide = definition.gate_texture_desc(overscan, desc(1920, 1080), frame, false);
  EXPECT_EQ(wide.width, 1920u);
  EXPECT_EQ(wide.height, 1056u);
  // At full scale the frame grows by the fill zoom of these sizes.
  overscan.scale.value = overscan.scale.max;
  const float s = definition.fill_zoom(desc(1920, 1080), frame);
  const TextureDesc zoomed = definition.gate_texture_desc(overscan, desc(1920, 1080), frame, false);
  // The zoom is applied before the floor. Flooring 1056.56 to 1056 first and then scaling could
  // lose a row.
  EXPECT_EQ(zoomed.width, static_cast<std::uint64_t>(std::floor(1920 * s)));
  EXPECT_EQ(zoomed.height, static_cast<std::uint64_t>(std::floor(1920.f / 4096 * 2254 * s)));
}

TEST(GateRepository, ShapesAreFoundByExactId) {
  // Walks the repository's own ids, so a format added later must offer these three shapes too.
  for (const std::uint64_t id : gate_repository()->ids) {
    const auto& definition = *find_by_id(gate_repository(), id);
    for (const char* shape : {"film_gate_neat_normal", "film_gate_neat_rounded", "film_gate_empty"})
      EXPECT_EQ(definition.find_gate_shape(shape).patch.id, shape) << definition.id;
  }
  EXPECT_EQ(format("film_gates_super_8mm_133").find_gate_shape("film_gate_neat_normal").patch.name, "Neat Normal");
  // Ids are case-sensitive: the capital S is part of this id, and the lower-case spelling below
  // must fail. Super 8mm has no such shape under either test's lookup, so shapes differ between
  // formats.
  EXPECT_EQ(format("film_gates_super_16mm_166").find_gate_shape("film_gate_neat_Sharp").patch.name, "Neat Sharp");
  // Caught by hand because the whole message is compared, including the colon and space at its
  // end.
  try {
    format("film_gates_super_16mm_166").find_gate_shape("film_gate_neat_sharp");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Lumidrex error: Gate film_gate_neat_sharp not found: ");
  }
  EXPECT_THROW(format("film_gates_super_8mm_133").find_gate_shape("film_gate_neat_Sharp"), std::runtime_error);
}

TEST(GateRepository, HoldsTheSevenFormatsInTableOrder) {
  const GateRepository& repository = gate_repository();
  // Two calls must give the same object, which is what lets references into it outlive the call
  // that fetched them.
  EXPECT_EQ(&gate_repository(), &repository);
  const std::vector<const char*> ids = {
      "film_gates_super_8mm_133",          "film_gates_standard_16mm_137",   "film_gates_super_16mm_166",
      "film_gates_ultra_16mm_185",         "film_gates_academy_super_35mm_137", "film_gates_widescreen_35mm_185",
      "film_gates_ultra_panavision_65mm_276"};
  // Stops the test on a mismatch, since the loop below indexes both lists by the same counter.
  ASSERT_EQ(repository->ids.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(repository->ids[i], fnv1a64(ids[i]));
    EXPECT_EQ(find_by_id(repository, repository->ids[i])->id, ids[i]);
  }
  EXPECT_EQ(find_by_id(repository, default_gate_id())->name, "Super 35mm 1.37:1");
  // A miss gives null rather than an exception, and so does a null repository at the end of this
  // test. Callers must check before dereferencing.
  EXPECT_EQ(find_by_id(repository, fnv1a64("film_gates_imax_70mm")), nullptr);
  EXPECT_EQ(repository->ids.size(), 7u);
  EXPECT_EQ(repository->bundles.size(), 7u);
  EXPECT_EQ(find_by_id(nullptr, default_gate_id()), nullptr);
}

}  // namespace
}  // namespace lumidrex
