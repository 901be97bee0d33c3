/*
 * Checks the metadata of the built-in gate formats, value by value, against a table written out by
 * hand. The first test walks the table and overscan_bundle_definitions() in step, so both must
 * list the formats in the same order. Shape and perforation records go through expect_common for
 * the values they share, and the test then checks what varies by format. The second test scans the
 * shape ids for the one format spelled differently.
 */
#include <gtest/gtest.h>

#include "lumidrex/film/gate/OverscanBundleDefinition.h"

namespace lumidrex {
namespace {

struct Format {
  const char* id;
  const char* name;
  float aspect_ratio;
  float canvas_w, canvas_h, left, top, right, bottom;
  const char* sharp_id;
  // In shape order: Neat Normal, Neat Sharp, Neat Rounded, OFF. The last is 0 except in the final
  // row, which expects 250.
  std::array<float, 4> shape_values;
  const char* perforation_name;
  const char* perforation_id;
  // These apply to the perforation records only; the shapes are expected to have both sides set in
  // every format.
  bool left_side, right_side;
  float perforation_exposure;
};

// Rows are filled by position, so a field added to or moved within Format must be matched in every
// row. The capital S in the Super 16mm sharp id is intended: the second test requires it there and
// nowhere else.
const std::vector<Format> kTable = {
    {"film_gates_super_8mm_133", "Super 8mm 1.33:1", 1.33f, 4096, 2254, 780, 50, 3640, 2204, "film_gate_neat_sharp",
     {100, 25, 300, 0}, "Film Perforations Super 8mm", "film_perforations_super_8mm_133", true, false, 0},
    {"film_gates_standard_16mm_137", "Standard 16mm 1.37:1", 1.37f, 4096, 2254, 620, 50, 3490, 2204,
     "film_gate_neat_sharp", {50, 25, 175, 0}, "Film Perforation Standard 16mm",
     "film_perforations_standard_16mm_137", true, true, 0},
    {"film_gates_super_16mm_166", "Super 16mm 1.66:1", 1.66f, 4420, 2254, 580, 50, 4260, 2204, "film_gate_neat_Sharp",
     {75, 25, 200, 0}, "Film Perforation Ultra 16mm", "film_perforations_standard_16mm_166", true, false, 0},
    {"film_gates_ultra_16mm_185", "Ultra 16mm 1.85:1", 1.85f, 4096, 2254, 380, 200, 3740, 2050,
     "film_gate_neat_sharp", {50, 25, 200, 0}, "Film Perforation Ultra 16mm", "film_perforations_ultra_16mm_185",
     false, true, 0},
    {"film_gates_academy_super_35mm_137", "Super 35mm 1.37:1", 1.37f, 4096, 2254, 620, 50, 3490, 2204,
     "film_gate_neat_sharp", {50, 25, 175, 0}, "Film Perforations Academy Super 35mm",
     "film_perforations_academy_super_35mm_137", true, true, 1},
    {"film_gates_widescreen_35mm_185", "Widescreen 35mm 1.85:1", 1.85f, 4096, 1654, 624, 36, 3490, 1616,
     "film_gate_neat_sharp", {50, 25, 175, 0}, "Film Perforations Widescreen 35mm",
     "film_perforations_widescreen_35mm_185", true, true, 1},
    {"film_gates_ultra_panavision_65mm_276", "Ultra Panavision 65mm 2.76:1", 2.76f, 8400, 2808, 590, 50, 7800, 2750,
     "film_gate_neat_sharp", {0, 25, 75, 250}, "Film Perforations Ultra Panavision 65mm",
     "film_perforations_ultra_panavision_65mm_276", true, true, 1},
};

// Arguments run value, input range, output range. They are all floats, so a swapped pair would
// still compile.
void expect_range(const RangeValue& r, float value, float min, float max, float out_min, float out_max) {
  EXPECT_FLOAT_EQ(r.value, value);
  EXPECT_FLOAT_EQ(r.min, min);
  EXPECT_FLOAT_EQ(r.max, max);
  EXPECT_FLOAT_EQ(r.out_min, out_min);
  EXPECT_FLOAT_EQ(r.out_max, out_max);
}

// Every record carries the same values apart from its name and id.
void expect_common(const PatchDefinition& record, const char* name, const char* id) {
  const states::PatchState& p = record.patch;
  EXPECT_EQ(p.name, name);
  EXPECT_EQ(p.id, id);
  EXPECT_TRUE(p.enabled);
  EXPECT_FLOAT_EQ(p.type_params.amount_factor, 1.f);
  EXPECT_EQ(p.type_params.reference_size, 3840u);
  EXPECT_TRUE(p.type_params.random_scale_y && p.type_params.random_scale_x && p.type_params.random_warp &&
              p.type_params.random_rotation);
  // Amount is the one range whose output limits equal its input limits; scale ends at 2 and the
  // rest at 1.
  expect_range(p.amount, 4, 0, 128, 0, 128);
  expect_range(p.negative_balance, 0, 0, 100, 0, 1);
  expect_range(p.size_balance, 50, 0, 100, 0, 1);
  expect_range(p.opacity, 100, 0, 100, 0, 1);
  expect_range(p.scale, 50, 0, 100, 0, 2);
  expect_range(p.chromaticity, 100, 0, 100, 0, 1);
  // Only the presence of a set is checked here, not its contents.
  EXPECT_NE(record.images, nullptr);
}

TEST(GatePresets, SevenFormatsAsTabled) {
  const auto& formats = overscan_bundle_definitions();
  // Must stop the test on a mismatch, because the loop indexes formats by the table's length.
  ASSERT_EQ(formats.size(), kTable.size());
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    const Format& e = kTable[i];
    const OverscanBundleDefinition& f = formats[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(f.id, e.id);
    EXPECT_EQ(f.name, e.name);
    EXPECT_EQ(f.types, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_FLOAT_EQ(f.aspect_ratio, e.aspect_ratio);
    // The first point is the canvas size, not a corner. The corners follow from top left down and
    // round: the first row gives (4096, 2254), (780, 50), (780, 2204), (3640, 2204), (3640, 50).
    const std::array<std::pair<float, float>, 5> window = {
        {{e.canvas_w, e.canvas_h}, {e.left, e.top}, {e.left, e.bottom}, {e.right, e.bottom}, {e.right, e.top}}};
    for (std::size_t k = 0; k < window.size(); ++k) {
      EXPECT_FLOAT_EQ(f.window[k](0), window[k].first) << k;
      EXPECT_FLOAT_EQ(f.window[k](1), window[k].second) << k;
    }
    ASSERT_EQ(f.shapes.size(), 4u);
    // The position fixes which shape_values entry applies, and only the sharp id differs between
    // formats.
    const std::array<std::pair<const char*, const char*>, 4> shapes = {{{"Neat Normal", "film_gate_neat_normal"},
                                                                        {"Neat Sharp", e.sharp_id},
                                                                        {"Neat Rounded", "film_gate_neat_rounded"},
                                                                        {"OFF", "film_gate_empty"}}};
    for (std::size_t k = 0; k < shapes.size(); ++k) {
      expect_common(f.shapes[k], shapes[k].first, shapes[k].second);
      EXPECT_TRUE(f.shapes[k].left && f.shapes[k].right);
      EXPECT_FLOAT_EQ(f.shapes[k].shape_value, e.shape_values[k]);
    }
    // Both records must carry the same name, id and side flags, so of the fields tested here only
    // their image sets tell them apart.
    for (const PatchDefinition* perforation : {&f.perforation_negative, &f.perforation_positive}) {
      expect_common(*perforation, e.perforation_name, e.perforation_id);
      EXPECT_EQ(perforation->left, e.left_side);
      EXPECT_EQ(perforation->right, e.right_side);
      EXPECT_FLOAT_EQ(perforation->shape_value, 0.f);
    }
    EXPECT_NE(f.perforation_negative.images, f.perforation_positive.images);
    EXPECT_FLOAT_EQ(f.perforation_exposure, e.perforation_exposure);
  }
}

TEST(GatePresets, CapitalSharpIdBelongsToSuper16mmAlone) {
  for (const OverscanBundleDefinition& f : overscan_bundle_definitions()) {
    const bool super16 = f.id == "film_gates_super_16mm_166";
    // Both spellings are tracked so that each format must have exactly the expected one. Super
    // 16mm needs capital true and lower false; a format with neither spelling fails as well.
    bool capital = false, lower = false;
    for (const PatchDefinition& shape : f.shapes) {
      capital |= shape.patch.id == "film_gate_neat_Sharp";
      lower |= shape.patch.id == "film_gate_neat_sharp";
    }
    EXPECT_EQ(capital, super16) << f.id;
    EXPECT_EQ(lower, !super16) << f.id;
  }
}

}  // namespace
}  // namespace lumidrex
