// The bloom page through the test host: what it declares, the shipped bloom presets in its
// selector, Mask Mode greyed out with the tool, and the rendered State from a preset (with
// Amplify) or from the parameters.
#include <gtest/gtest.h>

#include "PageFixture.h"

namespace lumidrex::ofx::test {
namespace {

// The parameters a preset takes over. The tests expect them hidden while a shipped preset is
// selected and visible under "custom". bloomAmplifyBrightness is left out because it stays visible
// and still counts while a preset is chosen.
const Texts custom_only = {"bloomHighlightsThreshold", "bloomFalloff",         "bloomImpact",    "bloomDetails",
                           "bloomDiffusionDepth",      "bloomLightsMaskLevel", "bloomSaturation"};

using BloomPage = PageFixture;

TEST_F(BloomPage, DeclaresItsParameters) {
  const json context = described();
  expect_page(context, "bloomGroup", {"Bloom", "Bloom", "Bloom"}, "Bloom",
              {selector("bloomProfileSelector", "Choose Bloom Profile"),
               slider("bloomHighlightsThreshold", "Highlights", "Apply Highlights Threshold", 80, 0, 100, 1),
               slider("bloomFalloff", "Source Limiter", "Apply Source Limiter Level", 30, 0, 100, 1),
               slider("bloomDetails", "Details", "Apply Details Filter", 50, 0, 100, 1),
               slider("bloomDiffusionDepth", "Diffusion", "Apply Diffusion Depth", 70, 0, 100, 1),
               slider("bloomAmplifyBrightness", "Amplify", "Apply Amplify Emitter Brightness", 50, 0, 100, 1),
               slider("bloomLightsMaskLevel", "Save Lights", "Apply Save Lights Level", 100, 0, 100, 1),
               slider("bloomSaturation", "Saturation", "Apply Bloom Saturation Level", 100, 0, 100, 1),
               slider("bloomImpact", "Impact", "Apply Bloom Impact", 60, 0, 100, 1),
               toggle("bloomMaskMode", {"Mask Mode", "Mask Mode", "Mask Mode"}, false),
               toggle("bloomCorrectionEnabled", {"Enabled", "Enabled", "Enabled"}, false)});
}

// Mask Mode follows bloomCorrectionEnabled, which starts off, so the control is declared but
// greyed out until the user switches the tool on.
TEST_F(BloomPage, ANewInstanceSelectsTheDefaultPresetWithMaskModeGreyedOut) {
  auto& instance = make();
  const json params = params_of(instance);
  EXPECT_EQ(param(params, "bloomProfileSelector")["enums"],
            json::array({"custom", "subtle", "standard", "soft_glow", "dreamy", "highlights"}));
  EXPECT_EQ(param(params, "bloomProfileSelector")["value"], "standard");
  // "secret" is the hidden state, separate from "enabled", which greys a control out but leaves it
  // visible.
  for (const auto& name : custom_only) EXPECT_TRUE(param(params, name)["secret"].get<bool>()) << name;
  for (const char* name : {"bloomAmplifyBrightness", "bloomMaskMode", "bloomCorrectionEnabled"})
    EXPECT_FALSE(param(params, name)["secret"].get<bool>()) << name;
  EXPECT_FALSE(param(params, "bloomMaskMode")["enabled"].get<bool>());

  // The edit changes Mask Mode's state on the instance, so the parameters are read again; params
  // still holds the state from before it.
  ASSERT_EQ(instance.user_edit("bloomCorrectionEnabled", flag(true)), kOfxStatOK);
  EXPECT_TRUE(param(params_of(instance), "bloomMaskMode")["enabled"].get<bool>());
}

// Both sliders get the same two keys first, to show that a preset treats them differently:
// Saturation loses its animation, Amplify keeps it.
TEST_F(BloomPage, AChosenPresetSetsTheSlidersAndRendersItsRecordWithAmplify) {
  auto& instance = make();
  instance.set_key("bloomSaturation", 0, number(10));
  instance.set_key("bloomSaturation", 10, number(20));
  instance.set_key("bloomAmplifyBrightness", 0, number(10));
  instance.set_key("bloomAmplifyBrightness", 10, number(20));
  ASSERT_EQ(instance.user_edit("bloomProfileSelector", text("dreamy")), kOfxStatOK);
  // Dreamy: highlights 60, source limiter 45, details 30, diffusion 95, amplify 75, saturation 80, impact 85.
  EXPECT_EQ(instance.value("bloomSaturation"), number(80));
  // The preset's 80 replaces the whole curve, so no key is left that could bring back 10 or 20 at
  // another frame.
  EXPECT_EQ(keys(instance, "bloomSaturation"), 0u);
  // Only the key at frame 0 takes the preset's 75. The key at frame 10 keeps its 20, which is why
  // two keys remain.
  EXPECT_EQ(instance.value_at("bloomAmplifyBrightness", 0), number(75));
  EXPECT_EQ(keys(instance, "bloomAmplifyBrightness"), 2u);

  ASSERT_EQ(instance.user_edit("bloomImpact", number(3)), kOfxStatOK);  // hidden: no effect
  // Frame 5 lies halfway between the two Amplify keys, so the render shows whether the curve is
  // still in use.
  const State state = rendered(instance, 5);
  const states::Bloom& b = state.bloom_options;
  // Amplify runs from 75 at frame 0 to 20 at frame 10, so frame 5 gives (75 + 20) / 2 = 47.5.
  EXPECT_EQ(b.bloom.brightness_amplify.value, 47.5f);
  EXPECT_EQ(b.bloom.thresholds.upper_value, 60.f);
  EXPECT_EQ(b.falloff.value, 45.f);
  EXPECT_EQ(b.edges_mask.details_radius.value, 30.f);
  EXPECT_EQ(b.bloom.diffusion_amount.value, 95.f);
  EXPECT_EQ(b.saturation.value, 80.f);
  // The render takes 85 from the preset's record, although the parameter itself was just edited to
  // 3.
  EXPECT_EQ(b.impact.value, 85.f);
  // Choosing a preset does not switch the tool on: enabled follows its own parameter, while
  // include says only that the tool is built.
  EXPECT_FALSE(b.enabled);
  EXPECT_TRUE(b.include);
}

// Passing through Subtle first gives the sliders values other than their declared defaults, so the
// render can show that going to "custom" keeps them.
TEST_F(BloomPage, CustomRendersTheParametersAtTheFrameTime) {
  auto& instance = make();
  ASSERT_EQ(instance.user_edit("bloomProfileSelector", text("subtle")), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("bloomProfileSelector", text("custom")), kOfxStatOK);
  for (const auto& name : custom_only) EXPECT_FALSE(secret(instance, name)) << name;
  instance.set_key("bloomHighlightsThreshold", 0, number(40));
  instance.set_key("bloomHighlightsThreshold", 10, number(60));
  ASSERT_EQ(instance.user_edit("bloomLightsMaskLevel", number(33)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("bloomCorrectionEnabled", flag(true)), kOfxStatOK);
  // Mask Mode is greyed out until the tool is enabled, so the two edits come in the order a user
  // would make them.
  ASSERT_EQ(instance.user_edit("bloomMaskMode", flag(true)), kOfxStatOK);
  const State state = rendered(instance, 5);
  const states::Bloom& b = state.bloom_options;
  // The threshold goes from 40 at frame 0 to 60 at frame 10, so frame 5 gives 50.
  EXPECT_EQ(b.bloom.thresholds.upper_value, 50.f);
  EXPECT_EQ(b.lights_mask_level.value, 33.f);
  EXPECT_EQ(b.impact.value, 35.f);  // Subtle's values stayed in the parameters
  EXPECT_EQ(b.bloom.diffusion_amount.value, 55.f);
  EXPECT_TRUE(b.enabled);
  EXPECT_TRUE(b.mask_view.mode);
}

using BloomPageWithoutPresets = BarePageFixture;

// With "custom" as the sole entry no preset can hide the sliders, so they are visible from the
// start and an edit goes straight into the render.
TEST_F(BloomPageWithoutPresets, TheSelectorKeepsCustomAndTheParametersDriveTheRender) {
  auto& instance = make();
  EXPECT_EQ(param(params_of(instance), "bloomProfileSelector")["enums"], json::array({"custom"}));
  for (const auto& name : custom_only) EXPECT_FALSE(secret(instance, name)) << name;
  ASSERT_EQ(instance.user_edit("bloomFalloff", number(12)), kOfxStatOK);
  EXPECT_EQ(rendered(instance).bloom_options.falloff.value, 12.f);
  // The missing repository is reported once for the instance; the edit and the render above add no
  // second message.
  EXPECT_EQ(logged_errors("Bloom::selector: No profile repo found: Lumidrex error: Could not find profile repository: film"), 1u);
}

}  // namespace
}  // namespace lumidrex::ofx::test
