// The grain page through the test host: what it declares, the shipped grain presets in its
// selector, a chosen preset in the parameters and in the rendered State, the parameters at the
// frame's time in "Custom", and the selector without a preset list.
#include <gtest/gtest.h>

#include <utility>

#include "PageFixture.h"

namespace lumidrex::ofx::test {
namespace {

// A chosen preset does two things that the tests keep apart: a user edit of the selector copies it
// into the parameters and sets their visibility, while the render looks at the selector itself and
// takes the preset's record. Only the amount and the enabled flag are then still read from their
// parameters. Under "custom" the record is filled from the parameters at the frame's time instead.
// The names listed here are hidden under a preset and shown under "custom"; grainAmount and
// grainEnabled are left out because they stay visible in both.
const Texts preset_driven = {"grainResolutionFactor", "grainSizeScale", "grainShadows",       "grainMidtones",
                             "grainHighlights",       "grainColorAmount", "grainResolutionType", "grainTypeGenerator"};

using GrainPage = PageFixture;

TEST_F(GrainPage, DeclaresItsParameters) {
  const json context = described();
  Declared film_type{"grainResolutionType", kOfxParamTypeChoice, {"Film Type", "Film Type", "Film Type"},
                     "Film Type\n\nNegative: Negative\nPositive: Positive", 0};
  Declared mode{"grainTypeGenerator", kOfxParamTypeChoice, {"Mode", "Mode", "Mode"},
                "Generator Mode\n\nAnalogue: Analogue Grain\nNoise: Noise Grain", 0};
  Declared clustered{"grainIsClustered", kOfxParamTypeBoolean, {"Clustered", "Clustered", "Clustered"}, "", true};
  // Clustered is hidden by its declaration and not by a preset, which is why it is missing from
  // preset_driven. Its value still reaches the State under "custom".
  clustered.animates = true;
  clustered.secret = true;
  // The steps written as double(0.01f) are floats widened to double. 0.01f is not exactly 0.01, so
  // a plain double literal would not compare equal to the declared value.
  expect_page(context, "grainGroup", {"Film Grain", "Film Grain Emulation", "Film Grain Emulation"}, "Film Grain",
              {selector("grainProfileSelector", "Choose Film Grain Profile"),
               slider("grainSizeScale", "Size", "Apply Grain Size", 1, 1, 48, double(0.01f)),
               slider("grainAmount", "Amount", "Apply Total Grain Amount", 20, 0, 100, 1),
               slider("grainResolutionFactor", "Film Resolution", "Apply Total Film Resolution", 75, 0, 100,
                      double(0.1f)),
               slider("grainShadows", "Shadows", "Apply Grain Shadows Amount", 50, 0, 100, 1),
               slider("grainMidtones", "Midtones", "Apply Grain Midtones Amount", 75, 0, 100, 1),
               slider("grainHighlights", "Highlights", "Apply Grain Highlights Amount", 50, 0, 100, 1),
               slider("grainColorAmount", "Chroma", "Apply Grain Chroma Amount", 50, 0, 100, 1), film_type, mode,
               slider("grainClusterSize", "Uniformity", "Apply Grain Uniformity Amount", double(1.6f), 0.4, 3.0,
                      double(0.001f), true),
               clustered, toggle("grainEnabled", {"Enabled", "Enabled", "Enabled"}, true)});
  EXPECT_EQ(param(context, "grainResolutionType")["options"], json::array({"Negative", "Positive"}));
  EXPECT_EQ(param(context, "grainTypeGenerator")["options"], json::array({"Analogue", "Noise"}));
  EXPECT_EQ(param(context, "grainTypeGenerator")["enabled"], true);
}

TEST_F(GrainPage, ANewInstanceSelectsTheDefaultPresetAndHidesWhatItDrives) {
  auto& instance = make();
  const json selector = param(params_of(instance), "grainProfileSelector");
  EXPECT_EQ(selector["enums"], json::array({"custom", "fine", "standard", "fast", "pushed", "super16", "super8",
                                            "reversal", "scan"}));
  EXPECT_EQ(selector["options"], json::array({"Custom", "Fine Grain 50", "Standard 250", "Fast 500",
                                              "Pushed Two Stops", "Super 16mm", "Super 8mm", "Reversal Print",
                                              "Scan Noise"}));
  EXPECT_EQ(selector["default"], "standard");
  EXPECT_EQ(selector["value"], "standard");
  for (const auto& name : preset_driven) EXPECT_TRUE(secret(instance, name)) << name;
  for (const char* name : {"grainAmount", "grainEnabled"}) EXPECT_FALSE(secret(instance, name)) << name;

  // The default preset is the record's defaults; grain starts on.
  const State state = rendered(instance);
  // Comparing with a default-constructed record avoids repeating its numbers, and it ties the two
  // together: whoever changes a default in states::Grain must change the shipped "standard" preset
  // as well.
  states::Grain expected;
  EXPECT_EQ(state.grain_options.amount.value, expected.amount.value);
  EXPECT_EQ(state.grain_options.midtones.value, expected.midtones.value);
  EXPECT_TRUE(state.grain_options.enabled);
  EXPECT_TRUE(state.grain_options.include);
}

TEST_F(GrainPage, AChosenPresetSetsTheParametersAndRendersItsRecordWithTheAmount) {
  auto& instance = make();
  // Size and Amount both get keys so that the test can tell them apart later: Size belongs to the
  // preset and ends up with one constant value, while Amount stays animated.
  instance.set_key("grainSizeScale", 0, number(5));
  instance.set_key("grainSizeScale", 10, number(9));
  instance.set_key("grainAmount", 0, number(10));
  instance.set_key("grainAmount", 10, number(50));
  ASSERT_EQ(instance.user_edit("grainProfileSelector", text("fast")), kOfxStatOK);

  // Fast 500: amount 32, size 2, resolution 60, shadows 60, midtones 80, highlights 50, chroma 55.
  EXPECT_EQ(instance.value("grainSizeScale"), number(2));
  EXPECT_EQ(keys(instance, "grainSizeScale"), 0u);
  EXPECT_EQ(instance.value("grainResolutionFactor"), number(60));
  EXPECT_EQ(instance.value("grainColorAmount"), number(55));
  EXPECT_EQ(instance.value_at("grainAmount", 0), number(32));  // the key at the current time
  EXPECT_EQ(keys(instance, "grainAmount"), 2u);
  for (const auto& name : preset_driven) EXPECT_TRUE(secret(instance, name)) << name;

  // A hidden slider moved meanwhile changes nothing.
  ASSERT_EQ(instance.user_edit("grainShadows", number(5)), kOfxStatOK);
  // Frame 5 lies between the Amount keys, which now hold 32 from the preset at frame 0 and the old
  // 50 at frame 10, so the expected amount is (32 + 50) / 2 = 41. Without the preset's write to
  // the first key it would be 30.
  const State state = rendered(instance, 5);
  const states::Grain& g = state.grain_options;
  EXPECT_EQ(g.amount.value, 41.f);  // the amount parameter at frame 5
  EXPECT_EQ(g.scale.value, 2.f);
  EXPECT_EQ(g.resolution_factor.value, 60.f);
  // The parameter holds 5 after the edit above, so 60 can only come from the preset's record.
  EXPECT_EQ(g.shadows.value, 60.f);
  EXPECT_EQ(g.midtones.value, 80.f);
  EXPECT_EQ(g.highlights.value, 50.f);
  EXPECT_EQ(g.color.value, 55.f);
  // The uniformity is also taken from the record: 1.8 is not the slider's default of 1.6.
  EXPECT_EQ(g.cluster_size, 1.8f);
  EXPECT_TRUE(g.enabled);
  EXPECT_TRUE(g.include);
}

TEST_F(GrainPage, CustomShowsTheParametersAndRendersThemAtTheFrameTime) {
  auto& instance = make();
  // The detour through a preset leaves its values in the parameters. Amount 48 and resolution 45
  // below are never edited in this test and come from there.
  ASSERT_EQ(instance.user_edit("grainProfileSelector", text("pushed")), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("grainProfileSelector", text("custom")), kOfxStatOK);
  for (const auto& name : preset_driven) EXPECT_FALSE(secret(instance, name)) << name;
  EXPECT_EQ(instance.value("grainSizeScale"), number(3));  // Pushed Two Stops stays

  // These keys replace the size 3 left by the preset and must be set after it, because applying a
  // preset removes the keys. At frame 5 they give (2 + 12) / 2 = 7.
  instance.set_key("grainSizeScale", 0, number(2));
  instance.set_key("grainSizeScale", 10, number(12));
  // Choice parameters are edited by index and not by name: 1 is Positive here and Noise for the
  // mode on the next line.
  ASSERT_EQ(instance.user_edit("grainResolutionType", number(1)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("grainTypeGenerator", number(1)), kOfxStatOK);
  // Uniformity and Clustered are not among the controls that the selector shows or hides, yet
  // under "custom" their values are used like the others.
  ASSERT_EQ(instance.user_edit("grainClusterSize", number(2.5)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("grainIsClustered", flag(false)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("grainEnabled", flag(false)), kOfxStatOK);
  const State state = rendered(instance, 5);
  const states::Grain& g = state.grain_options;
  EXPECT_EQ(g.scale.value, 7.f);
  EXPECT_EQ(g.amount.value, 48.f);
  EXPECT_EQ(g.resolution_factor.value, 45.f);
  EXPECT_EQ(g.resolution_type, 1);
  EXPECT_EQ(g.type, 1);
  EXPECT_EQ(g.cluster_size, 2.5f);
  EXPECT_FALSE(g.is_clustered);
  EXPECT_FALSE(g.enabled);
}

TEST_F(GrainPage, ChoiceIndexesOutsideTheOptionsTakeTheNearestOption) {
  // A saved project or a host may hold any index; the generator has only Analogue and Noise.
  for (const auto& [index, expected] : {std::pair{1, 1}, {2, 1}, {7, 1}, {-1, 0}, {-5, 0}}) {
    StoredValues stored;
    // The selector must be on "custom", because under a preset the record supplies both fields and
    // the stored indexes would not be used.
    stored["grainProfileSelector"].value = text("custom");
    stored["grainResolutionType"].value = number(index);
    stored["grainTypeGenerator"].value = number(index);
    const states::Grain g = rendered(make(stored)).grain_options;
    // Both choices have two options, so the valid indexes are 0 and 1: a stored 7 is lowered to 1
    // and a stored -5 is raised to 0.
    EXPECT_EQ(g.resolution_type, expected) << index;
    EXPECT_EQ(g.type, expected) << index;
  }
}

TEST_F(GrainPage, OnlyAUserEditAppliesAPresetOrChangesTheVisibility) {
  auto& instance = make();
  // The value is set first and the change is then reported with a reason of its own, which is how
  // the test imitates a change that does not come from the user.
  instance.set("grainProfileSelector", text("custom"));
  ASSERT_EQ(instance.changed("grainProfileSelector", ChangeReason::plugin_edited), kOfxStatOK);
  // The selector already says "custom", but the sliders stay hidden because their visibility is
  // updated only for a user edit.
  EXPECT_TRUE(secret(instance, "grainSizeScale"));
  instance.set("grainProfileSelector", text("super8"));
  ASSERT_EQ(instance.changed("grainProfileSelector", ChangeReason::plugin_edited), kOfxStatOK);
  // The size is still the slider's default of 1; applying "super8" would have set it to the 7 that
  // the render shows below.
  EXPECT_EQ(instance.value("grainSizeScale"), number(1));
  // The render follows the selector all the same.
  EXPECT_EQ(rendered(instance).grain_options.scale.value, 7.f);
}

TEST_F(GrainPage, AStoredIdWithoutPresetKeepsTheRecordAndIsLoggedOnce) {
  // The process id makes the name differ between runs, so the single log entry expected below
  // cannot be confused with one from another run.
  const std::string id = "gone-" + std::to_string(getpid());
  // The amount of 66 is stored only to show that it is not used: without a matching preset the
  // parameters are not read as if the selector were on "custom".
  auto& instance = make({{"grainProfileSelector", {text(id), {}}}, {"grainAmount", {number(66), {}}}});
  EXPECT_EQ(instance.value("grainProfileSelector"), text(id));
  const State state = rendered(instance, 3);
  EXPECT_EQ(state.grain_options.amount.value, 20.f);  // not the parameter: the record as it was
  EXPECT_TRUE(state.grain_options.enabled);
  // The second frame fails the same lookup again and must not add a second log entry.
  rendered(instance, 4);
  EXPECT_EQ(logged_errors("FilmGrain::update_state: No profile found with id: " + id), 1u);
}

using GrainPageWithoutPresets = BarePageFixture;

TEST_F(GrainPageWithoutPresets, TheSelectorKeepsCustomAndTheParametersDriveTheRender) {
  auto& instance = make();
  const json selector = param(params_of(instance), "grainProfileSelector");
  EXPECT_EQ(selector["enums"], json::array({"custom"}));
  EXPECT_EQ(selector["options"], json::array({"Custom"}));
  EXPECT_EQ(selector["value"], "custom");
  for (const auto& name : preset_driven) EXPECT_FALSE(secret(instance, name)) << name;
  // 12 is far from the slider's default of 75, so a match in the State proves that the parameter
  // was read.
  ASSERT_EQ(instance.user_edit("grainMidtones", number(12)), kOfxStatOK);
  EXPECT_EQ(rendered(instance).grain_options.midtones.value, 12.f);
  // One more render makes the count below meaningful, as the missing repository must be logged
  // once and not once per frame.
  rendered(instance, 1);
  EXPECT_EQ(logged_errors("Grain::update_selectors: No profile repo found: Lumidrex error: Could not find profile repository: film"),
            1u);
}

}  // namespace
}  // namespace lumidrex::ofx::test
