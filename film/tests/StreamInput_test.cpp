/*
 * Checks which colour spaces an input list offers, in what order, and what each entry carries. The
 * first tests use a bare StreamInput, filled by hand, to pin down adding, lookup and the fallback
 * to a default entry. The later ones set the global settings through the Settings guard, then
 * construct a StreamInputPlugin and compare its entries with the expected ones. A failed lookup
 * gives -1, which the tests pass straight to space_at to reach the default entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/state/ColorSpaceLuts.h"
#include "lumidrex/state/PipelineSettings.h"

namespace lumidrex {
namespace {

using processor::StreamInput;
using processor::video::StreamInputPlugin;

// Sets the three settings the list reads, and puts the initial values back afterwards.
class Settings {
 public:
  // Constructed before the plug-in object in each test, so the list is built and read under these
  // values, and destroyed after it.
  Settings(int mode, bool extended, bool cameras) {
    set_input_space_mode(mode);
    set_extended_input_spaces_enabled(extended);
    set_camera_profiles_enabled(cameras);
  }
  // Writes fixed values, not the ones found on construction. Two guards must therefore not
  // overlap: the end of the inner one would also undo the outer one's settings.
  ~Settings() {
    set_input_space_mode(0);
    set_extended_input_spaces_enabled(false);
    set_camera_profiles_enabled(true);
  }
};

// Keeps the table order, so comparing the result checks positions as well as membership.
std::vector<std::string> ids(const StreamInput& input) {
  std::vector<std::string> out;
  for (const auto& space : input.spaces()) out.push_back(space.id);
  return out;
}

// Both the function and the table must be identity, with no table data in either direction. Only
// the expandable flag varies: off for the default of a bare StreamInput, on for the plug-in's
// entry.
void expect_rec709(const StreamColorSpace& space, bool expandable) {
  EXPECT_EQ(space.id, "rec_709_g22");
  EXPECT_EQ(space.name, "Rec.709");
  EXPECT_EQ(space.type, QVRT_ColorSpace);
  EXPECT_EQ(space.expandable, expandable ? 1u : 0u);
  EXPECT_EQ(space.transform_func.is_identity, 1u);
  EXPECT_EQ(space.transform_lut.is_identity, 1u);
  EXPECT_EQ(space.transform_lut.forward.present, 0u);
  EXPECT_EQ(space.transform_lut.inverse.present, 0u);
}

TEST(StreamInput, EmptyTableFallsBackToItsDefault) {
  StreamInput input;
  EXPECT_EQ(input.size(), 0u);
  EXPECT_EQ(input.index_of_id("rec_709_g22"), -1);
  // The cast turns -1 into the largest size_t, which lies past the end of any table, so a failed
  // lookup needs no separate check before space_at.
  expect_rec709(input.space_at(static_cast<std::size_t>(-1)), false);
  expect_rec709(input.space_at(0), false);
}

TEST(StreamInput, AddRefusesDuplicateIdsAndLooksUpIdsAndNamesApart) {
  StreamInput input;
  StreamColorSpace a;
  // The ids and names are crossed, so a lookup that searched the wrong field would return the
  // other index.
  a.id = "a";
  a.name = "b";
  StreamColorSpace b;
  b.id = "b";
  b.name = "a";
  EXPECT_TRUE(input.add_space(a));
  EXPECT_TRUE(input.add_space(b));
  StreamColorSpace again = a;
  // The name now differs from both entries, so the refusal can only come from the repeated id.
  again.name = "other";
  EXPECT_FALSE(input.add_space(again));
  ASSERT_EQ(input.size(), 2u);
  EXPECT_EQ(input.space_at(0).name, "b");
  EXPECT_EQ(input.index_of_id("a"), 0);
  EXPECT_EQ(input.index_of_name("a"), 1);
  EXPECT_EQ(input.index_of_id("c"), -1);

  StreamColorSpace fallback;
  fallback.id = "fallback";
  input.set_default_space(fallback);
  // Index 2 equals the size, the first position past the end.
  EXPECT_EQ(input.space_at(2).id, "fallback");
  EXPECT_EQ(input.space_at(static_cast<std::size_t>(input.index_of_id("missing"))).id, "fallback");
}

TEST(StreamInputPlugin, InitialSettingsListTheBasicSpacesAndTheCamera) {
  Settings settings(0, false, true);
  StreamInputPlugin input;
  EXPECT_EQ(ids(input), (std::vector<std::string>{"rec_709_g22", "rec_2020_g22", "apple_gamma", "camera"}));
  expect_rec709(input.space_at(0), true);
  expect_rec709(input.default_space(), true);
}

TEST(StreamInputPlugin, ListsOfTheProgramsAndThePlugIn) {
  struct Case {
    int mode;
    bool extended;
    bool cameras;
    std::vector<std::string> ids;
  };
  // Against the first case, mode 4 drops the two dvr_wg entries. The extended switch governs the
  // four spaces after apple_gamma, and the camera, when enabled, comes last.
  const std::vector<Case> cases = {
      {0, true, true,
       {"rec_709_g22", "rec_2020_g22", "apple_gamma", "aces_cct_ap1", "dvr_wg_rec709", "dvr_wg_intermediate",
        "cineon_log", "camera"}},
      {4, true, true, {"rec_709_g22", "rec_2020_g22", "apple_gamma", "aces_cct_ap1", "cineon_log", "camera"}},
      {4, false, false, {"rec_709_g22", "rec_2020_g22", "apple_gamma"}},
      {0, true, false,
       {"rec_709_g22", "rec_2020_g22", "apple_gamma", "aces_cct_ap1", "dvr_wg_rec709", "dvr_wg_intermediate",
        "cineon_log"}},
  };
  for (const auto& c : cases) {
    Settings settings(c.mode, c.extended, c.cameras);
    StreamInputPlugin input;
    // The message runs the three settings together: mode 4 with both switches off prints 400.
    EXPECT_EQ(ids(input), c.ids) << c.mode << c.extended << c.cameras;
  }
  {
    // The inner scope ends this guard before the next one is constructed. With three basic spaces
    // at 0 to 2 and aces_cct_ap1 at 3, the dvr_wg pair takes 4 and 5 and cineon_log lands on 6.
    Settings settings(0, true, true);
    StreamInputPlugin cubeforge;
    EXPECT_EQ(cubeforge.index_of_id("cineon_log"), 6);
    EXPECT_EQ(cubeforge.index_of_id("dvr_wg_rec709"), 4);
  }
  Settings settings(4, true, true);
  StreamInputPlugin plugin;
  // Without the dvr_wg pair cineon_log moves from 6 to 4, so an index holds only for the settings
  // it was looked up under, while the id stays the same.
  EXPECT_EQ(plugin.index_of_id("cineon_log"), 4);
  EXPECT_EQ(plugin.index_of_id("dvr_wg_rec709"), -1);
  expect_rec709(plugin.space_at(static_cast<std::size_t>(plugin.index_of_id("dvr_wg_rec709"))), true);
  expect_rec709(plugin.space_at(plugin.size()), true);
  EXPECT_EQ(plugin.index_of_name("rec_709_g22"), -1);
  EXPECT_EQ(plugin.index_of_name("Cineon Film Log"), 4);
}

TEST(StreamInputPlugin, EntriesCarryTheirTablesTypesAndNames) {
  Settings settings(0, true, true);
  StreamInputPlugin input;
  struct Table {
    const char* id;
    const char* name;
    ColorSpaceLut forward;
    int inverse;  // -1: none
  };
  const Table tables[] = {
      {"aces_cct_ap1", "ACEScct (AP1)", ColorSpaceLut::aces_cct_ap1_forward,
       static_cast<int>(ColorSpaceLut::aces_cct_ap1_inverse)},
      {"dvr_wg_rec709", "DVR WG/Rec709", ColorSpaceLut::dvr_wg_rec709_forward,
       static_cast<int>(ColorSpaceLut::dvr_wg_rec709_inverse)},
      {"dvr_wg_intermediate", "DVR WG/Intermediate", ColorSpaceLut::dvr_wg_intermediate_forward,
       static_cast<int>(ColorSpaceLut::dvr_wg_intermediate_inverse)},
      {"cineon_log", "Cineon Film Log", ColorSpaceLut::cineon_log_forward, -1},
  };
  for (const auto& t : tables) {
    const auto& space = input.space_at(static_cast<std::size_t>(input.index_of_id(t.id)));
    // A missing id would yield the default entry, so this stops the test before the wrong entry is
    // compared.
    ASSERT_EQ(space.id, t.id);
    EXPECT_EQ(space.name, t.name);
    EXPECT_EQ(space.type, QVRT_ColorSpace);
    EXPECT_EQ(space.expandable, 0u) << t.id;
    EXPECT_EQ(space.transform_func.is_identity, 1u) << t.id;
    EXPECT_EQ(space.transform_lut.is_identity, 0u) << t.id;
    const auto& forward = color_space_lut(t.forward);
    EXPECT_EQ(space.transform_lut.forward.present, 1u) << t.id;
    // Compares addresses, not contents: the entry must point at the shared embedded table.
    EXPECT_EQ(space.transform_lut.forward.data, forward.data) << t.id;
    EXPECT_EQ(space.transform_lut.forward.size, 65u) << t.id;
    if (t.inverse < 0) {
      EXPECT_EQ(space.transform_lut.inverse.present, 0u) << t.id;
    } else {
      EXPECT_EQ(space.transform_lut.inverse.present, 1u) << t.id;
      EXPECT_EQ(space.transform_lut.inverse.data, color_space_lut(static_cast<ColorSpaceLut>(t.inverse)).data) << t.id;
    }
  }

  const auto& camera = input.space_at(input.size() - 1);
  EXPECT_EQ(camera.id, "camera");
  EXPECT_EQ(camera.name, "Choose Camera");
  EXPECT_EQ(camera.type, QVRT_Camera);
  EXPECT_EQ(static_cast<int>(camera.type), 30);
  EXPECT_EQ(camera.expandable, 1u);
  EXPECT_EQ(camera.transform_lut.is_identity, 1u);
  // Only the id matches the listed camera, which is enough for a refusal. The size stays at 8:
  // three basic spaces, four with tables and the camera.
  StreamColorSpace second_camera;
  second_camera.id = "camera";
  EXPECT_FALSE(input.add_space(second_camera));
  EXPECT_EQ(input.size(), 8u);

  const auto& rec2020 = input.space_at(1);
  EXPECT_EQ(rec2020.name, "Rec.2020");
  EXPECT_EQ(rec2020.expandable, 1u);
  EXPECT_EQ(rec2020.transform_func.is_identity, 1u);

  const auto& apple = input.space_at(2);
  EXPECT_EQ(apple.name, "Apple Gamma 2.0");
  EXPECT_EQ(apple.expandable, 1u);
  EXPECT_EQ(apple.transform_func.is_identity, 0u);
  EXPECT_EQ(apple.transform_lut.is_identity, 1u);
  EXPECT_EQ(apple.transform_func.cs_params.gamma.enabled, 1u);
  EXPECT_EQ(apple.transform_func.cs_params.gamma.base, 1.1111112f);
  EXPECT_EQ(apple.transform_func.cs_params.gamma.lin_side_coeff, 1.f);
  EXPECT_EQ(apple.transform_func.cs_params.gamma.lin_side_slope, 1.f);
  EXPECT_EQ(apple.transform_func.cs_params.gamma.lin_side_break, 0.f);
  EXPECT_EQ(apple.transform_func.cs_params.log.enabled, 0u);
  // A tolerance of zero demands an exact identity matrix.
  EXPECT_TRUE(arma::approx_equal(apple.transform_func.cs_forward_matrix, arma::fmat::fixed<4, 4>(arma::fill::eye),
                                 "absdiff", 0.f));
}

}  // namespace
}  // namespace lumidrex
