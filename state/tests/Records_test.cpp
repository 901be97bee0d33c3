/*
 * Pins the defaults of a freshly built State, record by record, and then how states and profile
 * lists behave. The default tests compare a new State with typed-in values, so a changed default
 * must be changed here too. Ranged fields go through expect_range or expect_triple, which label a
 * failure with the field's name. The remaining tests cover the export LUT sizes, copying and
 * assigning a State, and a ProfileList, whose find answers from an index that rebuild_index has to
 * refresh after the profiles are edited.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "lumidrex/state/ProfileList.h"
#include "lumidrex/state/State.h"

namespace lumidrex {
namespace {

using R = std::array<float, 5>;

void expect_range(const std::string& name, const RangeValue& r, const R& e) {
  SCOPED_TRACE(name);
  EXPECT_FLOAT_EQ(r.value, e[0]);
  // The ends are compared one by one and not sorted, since some ranges fall:
  // grain.resolution_factor runs from 100 to 0, and overscan.lens_zoom has an output from 1 down
  // to 0.5.
  EXPECT_FLOAT_EQ(r.min, e[1]);
  EXPECT_FLOAT_EQ(r.max, e[2]);
  EXPECT_FLOAT_EQ(r.out_min, e[3]);
  EXPECT_FLOAT_EQ(r.out_max, e[4]);
}

// Works for any record with value, min and max; output ends, if the type has them, are not looked
// at.
template <class T>
void expect_triple(const std::string& name, const T& r, float value, float min, float max) {
  SCOPED_TRACE(name);
  EXPECT_FLOAT_EQ(r.value, value);
  EXPECT_FLOAT_EQ(r.min, min);
  EXPECT_FLOAT_EQ(r.max, max);
}

TEST(Records, RangedDefaults) {
  const State s;
  const struct {
    const char* name;
    // A reference into s, so s must outlive the table.
    const RangeValue& range;
    R expected;
  } table[] = {
      {"wb.temperature", s.input.wb.temperature, {0, -100, 100, -0.8f, 0.8f}},
      {"wb.tint", s.input.wb.tint, {0, -100, 100, -0.8f, 0.8f}},
      {"ca.amount", s.input.ca_reduction.amount, {50, 0, 100, 0, 1}},
      {"ca.details", s.input.ca_reduction.details, {50, 0, 100, 0, 6}},
      {"dev.contrast", s.input.developer.contrast, {0, -100, 100, -1, 1}},
      {"dev.midtone_point", s.input.developer.midtone_point, {0, -50, 50, -0.5f, 0.5f}},
      {"dev.color_contrast", s.input.developer.color_contrast, {100, 0, 100, 0, 1}},
      {"dev.color_boost", s.input.developer.color_boost, {0, -100, 100, -1, 1}},
      {"film.opacity", s.film.opacity, {100, 0, 100, 0, 1}},
      {"film.compression_impact", s.film.compression_impact, {100, 0, 100, 0, 1}},
      {"fc.impact", s.film_compression.impact, {60, 0, 100, 0, 1}},
      {"fc.range", s.film_compression.range, {30, 0, 100, 0, 0.9f}},
      {"fc.color_density", s.film_compression.color_density, {50, 0, 100, 0, 1}},
      {"print.tonal_contrast", s.print_options.tonal_contrast, {0, -50, 50, -0.5f, 0.5f}},
      {"print.color_density", s.print_options.color_density, {0, -100, 100, -1, 1}},
      {"print.saturation", s.print_options.saturation, {100, 0, 100, 0, 1}},
      {"head.yellow", s.print_options.color_head.yellow, {0, -50, 50, -1, 1}},
      {"head.magenta", s.print_options.color_head.magenta, {0, -50, 50, -1, 1}},
      {"head.cyan", s.print_options.color_head.cyan, {0, -50, 50, -1, 1}},
      {"head.preserve_exposure", s.print_options.color_head.preserve_exposure, {100, 0, 100, 0, 1}},
      {"head.blending.opacity", s.print_options.color_head.blending.opacity, {100, 0, 100, 0, 1}},
      {"toning.shadows", s.print_options.toning.shadows, {0, -100, 100, -0.8f, 0.8f}},
      {"toning.midtones", s.print_options.toning.midtones, {0, -100, 100, -0.65f, 0.65f}},
      {"toning.highlights", s.print_options.toning.highlights, {0, -100, 100, -0.8f, 0.8f}},
      {"grain.scale", s.grain_options.scale, {1, 1, 48, 1, 2.5f}},
      {"grain.resolution_factor", s.grain_options.resolution_factor, {75, 100, 0, 0.1f, 16}},
      {"hal.threshold", s.halation_options.exposure.threshold, {80, 0, 100, 0, 1}},
      {"hal.low", s.halation_options.exposure.low, {0, 0, 100, 0, 0.95f}},
      {"hal.high", s.halation_options.exposure.high, {80, 0, 100, 0.05f, 1}},
      {"hal.local_diffusion", s.halation_options.local_diffusion, {15, 0, 100, 0, 16}},
      {"hal.hue", s.halation_options.hue, {50, 0, 100, 0, 1}},
      {"hal.power", s.halation_options.power, {40, 0, 100, -0.5f, 2}},
      {"hal.smoothness", s.halation_options.smoothness, {0, 0, 100, 0, 1}},
      {"hal.blue_compensation", s.halation_options.blue_compensation, {0, 0, 100, 0, 1}},
      {"hal.global_diffusion", s.halation_options.global_diffusion, {15, 0, 100, 0, 1.5f}},
      {"hal.opacity", s.halation_options.opacity, {80, 0, 100, 0, 1}},
      {"bloom.lights_mask_level", s.bloom_options.lights_mask_level, {100, 0, 100, 0, 1}},
      {"bloom.details_radius", s.bloom_options.edges_mask.details_radius, {50, 0, 100, 0, 1}},
      {"bloom.diffusion_amount", s.bloom_options.bloom.diffusion_amount, {70, 0, 100, 0, 1}},
      {"bloom.brightness_amplify", s.bloom_options.bloom.brightness_amplify, {50, 0, 100, 0, 1.1f}},
      {"bloom.falloff", s.bloom_options.falloff, {30, 0, 100, 0, 1}},
      {"bloom.saturation", s.bloom_options.saturation, {100, 0, 100, 0, 1}},
      {"bloom.impact", s.bloom_options.impact, {60, 0, 100, 0, 1}},
      {"vig.size", s.vignette_options.gradient.first, {50, 0, 100, 0, 1}},
      {"vig.feather", s.vignette_options.gradient.second, {100, 0, 100, 0, 1}},
      {"vig.exposure", s.vignette_options.exposure, {-0.25f, -2, 2, 0, 1}},
      {"vig.ratio", s.vignette_options.ratio, {0, -100, 100, 0, 1}},
      {"vig.opacity", s.vignette_options.opacity, {100, 0, 100, 0, 1}},
      {"breath.exposure", s.film_breath.exposure.impact, {10, 0, 100, 0, 0.2f}},
      {"breath.contrast", s.film_breath.contrast.impact, {10, 0, 100, 0, 4}},
      {"breath.color", s.film_breath.color.impact, {10, 0, 100, 0, 5}},
      {"breath.impact", s.film_breath.impact, {100, 0, 100, 0, 1}},
      {"weave.translate_curve_x", s.gate_weave.translate_curve_x.impact, {10, 0, 100, 0, 0.0025f}},
      {"weave.translate_curve_y", s.gate_weave.translate_curve_y.impact, {10, 0, 100, 0, 0.0025f}},
      {"weave.rotate", s.gate_weave.rotate.impact, {5, 0, 100, 0, 0.01f}},
      {"weave.impact", s.gate_weave.impact, {100, 0, 100, 0, 1}},
      {"damage.opacity", s.film_damage.opacity, {100, 0, 100, 0, 1}},
      {"damage.chromaticity", s.film_damage.chromaticity, {100, 0, 100, 0, 1}},
      {"damage.total_amount", s.film_damage.total_amount, {0, -50, 50, 0.5f, 1.5f}},
      {"overscan.scale", s.overscan.scale, {0, 0, 100, 1, 2}},
      {"overscan.gate_defocus", s.overscan.gate_defocus, {0, 0, 100, 0, 25}},
      {"overscan.lens_zoom", s.overscan.lens_zoom, {100, 0, 100, 1, 0.5f}},
      {"overscan.offset_x", s.overscan.offset_x, {0, -100, 100, -0.5f, 0.5f}},
      {"overscan.offset_y", s.overscan.offset_y, {0, -100, 100, -0.5f, 0.5f}},
      {"output.opacity", s.output.opacity, {100, 0, 100, 0, 1}},
      {"blur.r", s.blur.r_radius, {4, 0, 120, 0, 1}},
      {"blur.g", s.blur.g_radius, {4, 0, 120, 0, 1}},
      {"blur.b", s.blur.b_radius, {4, 0, 120, 0, 1}},
  };
  // The checks are non-fatal expectations, so one wrong default does not hide the rows after it.
  for (const auto& row : table) expect_range(row.name, row.range, row.expected);

  expect_range("media.compression_impact", s.print_options.print_media.compression_impact, {100, 0, 100, 0, 1});
  expect_triple("grain.amount", s.grain_options.amount, 20, 0, 100);
  expect_triple("grain.shadows", s.grain_options.shadows, 50, 0, 100);
  expect_triple("grain.midtones", s.grain_options.midtones, 75, 0, 100);
  expect_triple("grain.highlights", s.grain_options.highlights, 50, 0, 100);
  expect_triple("grain.color", s.grain_options.color, 50, 0, 100);
  // The default 100 is not the top of this range, which goes on to 120.
  expect_triple("fc.white_point", s.film_compression.white_point, 100, 50, 120);
  // Blacks end at 30, where whites begin, so values held to these two ranges cannot put blacks
  // above whites.
  expect_triple("expand.blacks", s.expand.blacks, 0, -20, 30);
  expect_triple("expand.whites", s.expand.whites, 100, 30, 120);
}

TEST(Records, IncludeAndEnabledDefaults) {
  const State s;
  // Flags are copied into each row beside the pair expected for them. In the output row
  // space_active fills the enabled column.
  const struct {
    const char* name;
    bool include, enabled;
    bool expected_include, expected_enabled;
  } table[] = {
      {"input", s.input.include, s.input.enabled, true, false},
      {"camera", s.input.camera.include, s.input.camera.enabled, true, true},
      {"ca_reduction", s.input.ca_reduction.include, s.input.ca_reduction.enabled, true, false},
      {"developer", s.input.developer.include, s.input.developer.enabled, true, false},
      {"film", s.film.include, s.film.enabled, true, true},
      {"print_media", s.print_options.print_media.include, s.print_options.print_media.enabled, true, true},
      {"film_compression", s.film_compression.include, s.film_compression.enabled, true, false},
      {"expand", s.expand.include, s.expand.enabled, true, true},
      {"print", s.print_options.include, s.print_options.enabled, true, true},
      {"color_head", s.print_options.color_head.include, s.print_options.color_head.enabled, true, false},
      {"grain", s.grain_options.include, s.grain_options.enabled, true, true},
      {"halation", s.halation_options.include, s.halation_options.enabled, true, false},
      {"bloom", s.bloom_options.include, s.bloom_options.enabled, true, false},
      {"vignette", s.vignette_options.include, s.vignette_options.enabled, true, false},
      {"film_damage", s.film_damage.include, s.film_damage.enabled, true, false},
      {"film_breath", s.film_breath.include, s.film_breath.enabled, false, false},
      {"overscan", s.overscan.include, s.overscan.enabled, true, false},
      {"gate_weave", s.gate_weave.include, s.gate_weave.enabled, false, false},
      {"blur", s.blur.include, s.blur.enabled, false, false},
      {"color_checker", s.color_checker.include, s.color_checker.enabled, false, false},
      {"output", s.output.include, s.output.space_active, true, true},
      {"false_colors", s.output.false_colors.include, s.output.false_colors.enabled, true, false},
      {"clipping_colors", s.output.clipping_colors.include, s.output.clipping_colors.enabled, true, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    // The two flags are independent: input is included but not enabled, while film_breath is
    // neither, so each column needs its own check.
    EXPECT_EQ(row.include, row.expected_include);
    EXPECT_EQ(row.enabled, row.expected_enabled);
  }
  EXPECT_TRUE(s.enabled);
  // Toning is checked for enabled alone, which is why it stands outside the table of pairs.
  EXPECT_FALSE(s.print_options.toning.enabled);
}

TEST(Records, PlainDefaults) {
  const State s;
  // Input.
  EXPECT_TRUE(s.input.precision_half);
  EXPECT_TRUE(s.input.space_active);
  // Both spaces must start out the same, so one list of checks runs over the two.
  for (const StreamColorSpace* space : {&s.input.space, &s.input.default_space}) {
    EXPECT_EQ(space->type, QVRT_ColorSpace);
    EXPECT_EQ(space->id, "rec_709_g22");
    EXPECT_EQ(space->name, "Rec.709");
    EXPECT_EQ(space->expandable, 0u);
    // Identity is set while both lookup tables are marked absent, so a default space carries no
    // table data. The flags are compared as unsigned numbers, not as bool.
    EXPECT_EQ(space->transform_func.is_identity, 1u);
    EXPECT_EQ(space->transform_lut.is_identity, 1u);
    EXPECT_EQ(space->transform_lut.forward.present, 0u);
    EXPECT_EQ(space->transform_lut.inverse.present, 0u);
  }
  EXPECT_TRUE(s.input.camera.exposure.enabled);
  EXPECT_FLOAT_EQ(s.input.camera.exposure.compensation, 0);
  EXPECT_FLOAT_EQ(s.input.camera.exposure.min, -3);
  EXPECT_FLOAT_EQ(s.input.camera.exposure.max, 3);
  // With max 3 and delim 4 the quotient is 0.75, the value to which RecordBounds_test expects a
  // compensation of 10 to be fitted.
  EXPECT_FLOAT_EQ(s.input.camera.exposure.delim, 4);
  EXPECT_FLOAT_EQ(s.input.ca_reduction.basic_size, 720);
  // Film, expand and print.
  EXPECT_FALSE(s.film.compensate_paper);
  EXPECT_FLOAT_EQ(s.film.iso_index, 0);
  EXPECT_TRUE(s.film.compression_enabled);
  EXPECT_FALSE(s.print_options.print_media.compression_enabled);
  EXPECT_FALSE(s.expand.auto_enabled);
  EXPECT_EQ(s.expand.value.mode, 0);
  EXPECT_FLOAT_EQ(s.expand.value.impact, 1);
  EXPECT_FLOAT_EQ(s.expand.clipping.low, 0.001f);
  EXPECT_FLOAT_EQ(s.expand.clipping.high, 0.001f);
  EXPECT_FALSE(s.print_options.cineon_print_space);
  EXPECT_FLOAT_EQ(s.print_options.print_density, 4);
  EXPECT_FLOAT_EQ(s.print_options.exposure, 0);
  EXPECT_FALSE(s.print_options.print_film_emulation);
  // The values of this enumeration are not consecutive: StateJsonLimits_test has 100 accepted and
  // 150 refused.
  EXPECT_EQ(s.print_options.print_model, 200);
  EXPECT_EQ(s.print_options.color_head.blending.mode, 0);
  EXPECT_FALSE(s.print_options.color_head.preserve_density);
  EXPECT_FALSE(s.print_options.color_head.colors_gang);
  // Grain, halation, bloom, vignette.
  EXPECT_FLOAT_EQ(s.grain_options.canvas_size.width, 5200);
  EXPECT_FLOAT_EQ(s.grain_options.canvas_size.height, 3100);
  // A default is also where a NaN lands when a state is fitted: RecordBounds_test expects this 1.6
  // for cluster_size, and the 5200 above for a canvas width of 1e30. If such a default changes,
  // both tests have to follow.
  EXPECT_FLOAT_EQ(s.grain_options.cluster_size, 1.6f);
  EXPECT_FLOAT_EQ(s.grain_options.rotation, 1);
  EXPECT_TRUE(s.grain_options.is_colored);
  EXPECT_TRUE(s.grain_options.is_clustered);
  EXPECT_EQ(s.grain_options.resolution_type, 0);
  EXPECT_EQ(s.grain_options.type, 0);
  EXPECT_FLOAT_EQ(s.halation_options.basic_size, 1080);
  EXPECT_FALSE(s.halation_options.mask_view.mode);
  EXPECT_FLOAT_EQ(s.halation_options.mask_view.level, 1);
  EXPECT_FLOAT_EQ(s.bloom_options.basic_size, 1080);
  EXPECT_FLOAT_EQ(s.bloom_options.edges_mask.edge_radius, 5);
  EXPECT_FLOAT_EQ(s.bloom_options.edges_mask.edge_width, 4);
  EXPECT_FLOAT_EQ(s.bloom_options.edges_mask.edge_strength, 2);
  // This record names its number upper_value and not value, so it cannot go through expect_triple.
  EXPECT_FLOAT_EQ(s.bloom_options.bloom.thresholds.upper_value, 80);
  EXPECT_FLOAT_EQ(s.bloom_options.bloom.thresholds.min, 0);
  EXPECT_FLOAT_EQ(s.bloom_options.bloom.thresholds.max, 100);
  EXPECT_FLOAT_EQ(s.bloom_options.bloom.inverse_mask.edge_radius, 32);
  EXPECT_FLOAT_EQ(s.vignette_options.position.coord(0), 0);
  EXPECT_FLOAT_EQ(s.vignette_options.position.coord(1), 0);
  EXPECT_FALSE(s.vignette_options.position.in_progress);
  // Motion, gate and damage.
  EXPECT_EQ(s.film_breath.period, 3);
  EXPECT_EQ(s.film_breath.length, 24);
  EXPECT_TRUE(s.gate_weave.auto_zoom);
  EXPECT_EQ(s.gate_weave.period, 3);
  EXPECT_EQ(s.gate_weave.length, 24);
  // Scale 1, no shift and no angle together are the neutral placement.
  EXPECT_FLOAT_EQ(s.gate_weave.scale, 1);
  EXPECT_FLOAT_EQ(s.gate_weave.translate_x, 0);
  EXPECT_FLOAT_EQ(s.gate_weave.translate_y, 0);
  EXPECT_FLOAT_EQ(s.gate_weave.angle, 0);
  EXPECT_EQ(s.film_damage.period, 1);
  EXPECT_EQ(s.film_damage.length, 120);
  EXPECT_TRUE(s.film_damage.period_jitter);
  EXPECT_TRUE(s.film_damage.amount_jitter);
  EXPECT_FALSE(s.film_damage.freeze);
  EXPECT_EQ(s.overscan.id, "film_gates_academy_super_35mm_137");
  EXPECT_EQ(s.overscan.gate_shape_id, "film_gate_neat_normal");
  EXPECT_FLOAT_EQ(s.overscan.exposure, 0);
  EXPECT_TRUE(s.overscan.static_gate);
  EXPECT_EQ(s.overscan.perforation_mode, 0);
  EXPECT_EQ(s.overscan.film_orientation, 0);
  EXPECT_FALSE(s.overscan.flip);
  // Output, export and auxiliary tools.
  EXPECT_TRUE(s.output.false_colors.scale_enabled);
  // The limits sit equally far from the two ends of 0..1: 0.0196 + 0.9804 = 1.
  EXPECT_FLOAT_EQ(s.output.clipping_colors.low_limit, 0.0196078438f);
  EXPECT_FLOAT_EQ(s.output.clipping_colors.high_limit, 0.980392158f);
  // Passed to export_lut_points, an index of 1 gives 33 points.
  EXPECT_EQ(s.export_options.options.resolution, 1);
  const auto& e = s.export_options.enabled;
  // Nine flags start off and the three after the loop start on, so the two groups are checked
  // apart.
  for (bool off : {e.grain, e.bloom, e.halation, e.vignette, e.film_damage, e.auto_expand, e.film_breath,
                   e.gate_weave, e.overscan})
    EXPECT_FALSE(off);
  EXPECT_TRUE(e.camera_profile);
  EXPECT_TRUE(e.film_compression);
  EXPECT_TRUE(e.developer);
  EXPECT_FALSE(s.blur.legacy);
  EXPECT_TRUE(s.blur.gang);
  EXPECT_EQ(s.color_checker.chart, 0);
}

// Index i gives 2^(i + 4) + 1 points: 17, 33 and 65 for 0, 1 and 2. For 3 and -1 the answer is 0,
// which is no usable size, so a caller can tell a bad index from a good one.
TEST(Records, ExportLutPointsFollowTheIndex) {
  EXPECT_EQ(states::export_lut_points(0), 17);
  EXPECT_EQ(states::export_lut_points(1), 33);
  EXPECT_EQ(states::export_lut_points(2), 65);
  EXPECT_EQ(states::export_lut_points(3), 0);
  EXPECT_EQ(states::export_lut_points(-1), 0);
}

// Changes values at several depths, from a top-level flag to a vector and a nested profile, then
// expects them in a copy-constructed and in an assigned State. Where the default is pinned above,
// the new value differs from it, for instance a blur radius of 9 against 4, so a member left out
// of either operation would show up as its default.
TEST(Records, StateCopiesEveryMember) {
  State a;
  a.enabled = false;
  a.input.space.id = "aces_cct_ap1";
  a.input.camera.profile.set("cam", "LUTs/cam.clut");
  a.print_options.toning.midtones.value = 12;
  a.vignette_options.position.coord(0) = 0.5f;
  a.film_damage.damage_types.resize(1);
  a.overscan.gate_shape_id = "film_gate_empty";
  a.blur.r_radius.value = 9;
  a.export_options.enabled.overscan = true;

  const State copy(a);
  State assigned;
  // Assigning to a State that already exists runs the assignment operator; State assigned = a
  // would run the copy constructor a second time.
  assigned = a;
  // The cast gives both list entries the type const State*; with &assigned left as State* the list
  // would have no single element type.
  for (const State* s : {&copy, static_cast<const State*>(&assigned)}) {
    EXPECT_FALSE(s->enabled);
    EXPECT_EQ(s->input.space.id, "aces_cct_ap1");
    // The second argument of set is what ends up in local_path.
    EXPECT_EQ(s->input.camera.profile.local_path, "LUTs/cam.clut");
    EXPECT_FLOAT_EQ(s->print_options.toning.midtones.value, 12);
    EXPECT_FLOAT_EQ(s->vignette_options.position.coord(0), 0.5f);
    EXPECT_EQ(s->film_damage.damage_types.size(), 1u);
    EXPECT_EQ(s->overscan.gate_shape_id, "film_gate_empty");
    EXPECT_FLOAT_EQ(s->blur.r_radius.value, 9);
    EXPECT_TRUE(s->export_options.enabled.overscan);
  }
  // The copy's vector accessors act on the copy, not on the original.
  State another(a);
  // Writing through x must show up in coord(0) of the same object. If copying a State carried over
  // an accessor bound to the original's storage, this call would change a, and the last check
  // would find -0.25 instead of 0.5.
  another.vignette_options.position.coord.x.set(-0.25f);
  EXPECT_FLOAT_EQ(another.vignette_options.position.coord(0), -0.25f);
  EXPECT_FLOAT_EQ(a.vignette_options.position.coord(0), 0.5f);
}

}  // namespace
}  // namespace lumidrex

namespace lumidrex::states {
namespace {

using HalationList = detail::ProfileList<detail::ProfileItem<Halation>, HalationProfileName, HalationProfileGroup>;

TEST(ProfileList, DefaultsAndIdIndex) {
  HalationList list;
  // Name, group and revision are there without loading anything, and find on the empty list
  // returns null and does not throw.
  EXPECT_EQ(list.revision, 1);
  EXPECT_EQ(list.name, "halation");
  EXPECT_EQ(list.group_name, "film");
  EXPECT_TRUE(list.default_id.empty());
  EXPECT_EQ(list.find("soft"), nullptr);

  list.profiles.resize(3);
  // Ids are written straight into the vector, so the list gets no notice of them and its index
  // stays as it was.
  list.profiles[0].id = "soft";
  list.profiles[0].profile.hue.value = 10;
  list.profiles[1].id = "strong";
  list.profiles[2].id = "soft";  // a later duplicate wins
  list.profiles[2].profile.hue.value = 30;
  EXPECT_EQ(list.find("soft"), nullptr);  // not indexed before a rebuild
  // After this call soft leads to element 2 with hue 30, not to element 0 with hue 10.
  list.rebuild_index();
  // ASSERT stops the test here on null, because the next line dereferences the result.
  ASSERT_NE(list.find("soft"), nullptr);
  EXPECT_FLOAT_EQ(list.find("soft")->profile.hue.value, 30);
  // find returns a pointer into profiles, not a copy, so resizing the vector can leave that
  // pointer dangling.
  EXPECT_EQ(list.find("strong"), &list.profiles[1]);
  EXPECT_EQ(list.find("missing"), nullptr);
}

}  // namespace
}  // namespace lumidrex::states
