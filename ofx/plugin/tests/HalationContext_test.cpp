// The halation page through the test host: what it declares, the shipped halation presets in
// its selector, the source limiter kept at or below the background gain, Mask Mode greyed out
// with the tool, and the rendered State from a preset or from the parameters.
#include <gtest/gtest.h>

#include "PageFixture.h"

namespace lumidrex::ofx::test {
namespace {

// Besides the split between a preset's record and the "custom" parameters, this page has two rules
// that link its controls. An edit of one exposure threshold pushes the other along when the two
// would cross, and Mask Mode can be used only while the tool is enabled. The names listed here are
// hidden under a preset; Amplify, Mask Mode and Enabled stay visible, and their parameters are
// still read when a preset is rendered.
const Texts preset_driven = {"halationExposureThresholdLow", "halationExposureThresholdHigh", "halationDiffusion",
                             "halationHue", "halationEdgeBlending", "halationSaveLights", "halationOpacity",
                             "halationDefringe"};

using HalationPage = PageFixture;

TEST_F(HalationPage, DeclaresItsParameters) {
  const json context = described();
  // The default thresholds, 0 for the limiter and 80 for the gain, already respect the rule that
  // the limiter does not exceed the gain.
  expect_page(context, "halationGroup", {"Halation", "Halation", "Processing Halation From Red Wave Components"},
              "Halation",
              {selector("halationProfileSelector", "Choose Halation Profile"),
               slider("halationExposureThresholdLow", "Source Limiter", "Set Source Brightness Limiter", 0, 0, 100, 1),
               slider("halationExposureThresholdHigh", "Background Gain", "Set Background Gain Level", 80, 0, 100, 1),
               slider("halationEdgeBlending", "Smoothness", "Set Halation Smoothness", 0, 0, 100, 1),
               slider("halationDiffusion", "Local Diffusion", "Apply Local Halation Diffusion", 15, 0, 100, 1),
               slider("halationSaveLights", "Global Diffusion", "Apply Global Halation and Scattering", 15, 0, 100, 1),
               slider("halationPower", "Amplify", "Apply Halation Amplify", 40, 0, 100, 1),
               slider("halationHue", "Hue", "Apply Halation Hue", 50, 0, 100, 1),
               // The shipped tool mask has bit 0x400: blue compensation is shown.
               slider("halationDefringe", "Blue Comp.", "Set Blue Compensation under Halation", 0, 0, 100, 1),
               slider("halationOpacity", "Impact", "Apply Halation Impact", 80, 0, 100, 1),
               toggle("halationMaskMode", {"Mask Mode", "Mask Mode", "Mask Mode"}, false),
               toggle("halationEnabled", {"Enabled", "Enabled", "Enabled"}, false)});
}

TEST_F(HalationPage, ANewInstanceSelectsTheDefaultPresetWithMaskModeGreyedOut) {
  auto& instance = make();
  const json params = params_of(instance);
  EXPECT_EQ(param(params, "halationProfileSelector")["enums"],
            json::array({"custom", "subtle", "standard", "strong", "warm", "no_antihalation"}));
  EXPECT_EQ(param(params, "halationProfileSelector")["value"], "standard");
  for (const auto& name : preset_driven) EXPECT_TRUE(param(params, name)["secret"].get<bool>()) << name;
  for (const char* name : {"halationPower", "halationMaskMode", "halationEnabled"})
    EXPECT_FALSE(param(params, name)["secret"].get<bool>()) << name;
  // Greyed out and hidden are separate states: Mask Mode is not secret, as checked above, but it
  // is disabled because the tool itself starts switched off.
  EXPECT_FALSE(param(params, "halationMaskMode")["enabled"].get<bool>());
}

TEST_F(HalationPage, MaskModeFollowsEnabledWhateverTheReason) {
  auto& instance = make();
  ASSERT_EQ(instance.user_edit("halationEnabled", flag(true)), kOfxStatOK);
  EXPECT_TRUE(param(params_of(instance), "halationMaskMode")["enabled"].get<bool>());
  // The second half changes the value without a user edit. Mask Mode must follow here too,
  // otherwise it would stay usable with the tool off after a change made by the plugin.
  instance.set("halationEnabled", flag(false));
  ASSERT_EQ(instance.changed("halationEnabled", ChangeReason::plugin_edited), kOfxStatOK);
  EXPECT_FALSE(param(params_of(instance), "halationMaskMode")["enabled"].get<bool>());
}

TEST_F(HalationPage, TheSourceLimiterStaysAtOrBelowTheBackgroundGain) {
  auto& instance = make();
  // Under "custom" both thresholds are visible, so the edits below are ones a user could make.
  ASSERT_EQ(instance.user_edit("halationProfileSelector", text("custom")), kOfxStatOK);
  // The edited slider keeps its value and the other one gives way: raising the limiter to 90 lifts
  // the gain to 90, and lowering the gain to 50 then pulls the limiter down to 50.
  ASSERT_EQ(instance.user_edit("halationExposureThresholdLow", number(90)), kOfxStatOK);
  EXPECT_EQ(instance.value("halationExposureThresholdHigh"), number(90));
  ASSERT_EQ(instance.user_edit("halationExposureThresholdHigh", number(50)), kOfxStatOK);
  EXPECT_EQ(instance.value("halationExposureThresholdLow"), number(50));
  // Equal values are allowed, so setting the limiter to exactly 50 moves nothing.
  ASSERT_EQ(instance.user_edit("halationExposureThresholdLow", number(50)), kOfxStatOK);
  EXPECT_EQ(instance.value("halationExposureThresholdHigh"), number(50));
  // The gain is moved only when the limiter would pass it. With the limiter at 20 the order
  // already holds, and the gain does not follow it down.
  ASSERT_EQ(instance.user_edit("halationExposureThresholdLow", number(20)), kOfxStatOK);
  EXPECT_EQ(instance.value("halationExposureThresholdHigh"), number(50));
}

TEST_F(HalationPage, AChosenPresetSetsTheParametersAndRendersItsRecordWithAmplify) {
  auto& instance = make();
  // Amplify is the one slider here that stays live under a preset, so its keys must survive the
  // choice of the preset.
  instance.set_key("halationPower", 0, number(10));
  instance.set_key("halationPower", 10, number(30));
  ASSERT_EQ(instance.user_edit("halationProfileSelector", text("no_antihalation")), kOfxStatOK);
  EXPECT_EQ(instance.value("halationExposureThresholdLow"), number(10));
  EXPECT_EQ(instance.value("halationExposureThresholdHigh"), number(70));
  EXPECT_EQ(instance.value("halationHue"), number(42));
  // The preset's 90 goes into the key at the current time only, and the key at frame 10 keeps its
  // 30. This gives the 60 expected at frame 5: (90 + 30) / 2.
  EXPECT_EQ(instance.value_at("halationPower", 0), number(90));
  EXPECT_EQ(keys(instance, "halationPower"), 2u);

  // Mask Mode is set while it is still greyed out. The value is kept all the same and takes effect
  // in the render once the tool is enabled.
  ASSERT_EQ(instance.user_edit("halationMaskMode", flag(true)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("halationEnabled", flag(true)), kOfxStatOK);
  const State state = rendered(instance, 5);
  const states::Halation& h = state.halation_options;
  EXPECT_EQ(h.power.value, 60.f);  // Amplify at frame 5
  // Low and high come from the record in the right order, 10 below 70, and match what the preset
  // wrote into the two parameters.
  EXPECT_EQ(h.exposure.low.value, 10.f);
  EXPECT_EQ(h.exposure.high.value, 70.f);
  EXPECT_EQ(h.local_diffusion.value, 40.f);
  EXPECT_EQ(h.global_diffusion.value, 50.f);
  EXPECT_EQ(h.opacity.value, 100.f);
  EXPECT_EQ(h.smoothness.value, 30.f);
  EXPECT_TRUE(h.mask_view.mode);
  EXPECT_TRUE(h.enabled);
  EXPECT_TRUE(h.include);
}

TEST_F(HalationPage, CustomRendersTheParametersAtTheFrameTime) {
  auto& instance = make();
  // Strong is chosen only to load its values into the parameters; the switch to "custom" leaves
  // them there, and the checks on power, diffusion and smoothness at the end depend on that.
  ASSERT_EQ(instance.user_edit("halationProfileSelector", text("strong")), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("halationProfileSelector", text("custom")), kOfxStatOK);
  for (const auto& name : preset_driven) EXPECT_FALSE(secret(instance, name)) << name;
  // Keys set under "custom" are read at the frame's time: at frame 5 the hue is (20 + 40) / 2 =
  // 30.
  instance.set_key("halationHue", 0, number(20));
  instance.set_key("halationHue", 10, number(40));
  // This edit replaces what the preset left in the parameter, and under "custom" it reaches the
  // State as blue_compensation.
  ASSERT_EQ(instance.user_edit("halationDefringe", number(35)), kOfxStatOK);
  const State state = rendered(instance, 5);
  const states::Halation& h = state.halation_options;
  EXPECT_EQ(h.hue.value, 30.f);
  EXPECT_EQ(h.blue_compensation.value, 35.f);
  EXPECT_EQ(h.power.value, 65.f);  // Strong's values stayed in the parameters
  EXPECT_EQ(h.local_diffusion.value, 25.f);
  EXPECT_EQ(h.smoothness.value, 20.f);
  // Choosing a preset does not enable the tool, and neither Enabled nor Mask Mode was edited here,
  // so both keep their defaults.
  EXPECT_FALSE(h.enabled);
  EXPECT_FALSE(h.mask_view.mode);
}

using HalationPageWithoutPresets = BarePageFixture;

TEST_F(HalationPageWithoutPresets, TheSelectorKeepsCustomAndTheParametersDriveTheRender) {
  auto& instance = make();
  EXPECT_EQ(param(params_of(instance), "halationProfileSelector")["enums"], json::array({"custom"}));
  // With "custom" as the only entry there is no preset to drive these sliders, so they must be
  // visible from the start, without any edit of the selector.
  for (const auto& name : preset_driven) EXPECT_FALSE(secret(instance, name)) << name;
  // The parameter halationSaveLights feeds global_diffusion. Its new value of 44 differs from the
  // default of 15, so the check cannot pass by accident.
  ASSERT_EQ(instance.user_edit("halationSaveLights", number(44)), kOfxStatOK);
  EXPECT_EQ(rendered(instance).halation_options.global_diffusion.value, 44.f);
  // The missing repository is reported once, although the page has been created and rendered by
  // this point.
  EXPECT_EQ(
      logged_errors("Halation::update_selectors: No profile repo found: Lumidrex error: Could not find profile repository: film"), 1u);
}

}  // namespace
}  // namespace lumidrex::ofx::test
