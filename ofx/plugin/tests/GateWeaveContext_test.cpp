// The gate weave page through the test host: what it declares, the shipped presets in its
// selector, and the rendered State from a preset (with Impact) or from the parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "PageFixture.h"

namespace lumidrex::ofx::test {
namespace {

// The rendered State gets its gate weave in one of two ways: from the record of the chosen preset,
// with Impact and Enabled taken from their parameters, or under "custom" from the parameters
// alone. The names listed here are the parameters that are hidden while a preset is chosen. A user
// edit of the selector also copies the preset into the parameters, so a later switch to "custom"
// starts from that preset's values. The last tests use a fixture without a preset repository,
// where "custom" is the only choice.
const Texts custom_only = {"gateWeaveKeepSize", "gateWeavePeriod", "gateWeaveOffset_x", "gateWeaveOffset_y",
                           "gateWeaveRotate"};

using GateWeavePage = PageFixture;

TEST_F(GateWeavePage, DeclaresItsParameters) {
  const json context = described();
  expect_page(
      context, "gateWeave", {"Gate Weave", "Gate Weave", "Gate Weave"}, "Gate Weave",
      {selector("gateWeaveProfileSelector", "Choose Gate Weave profile"),
       int_slider("gateWeavePeriod", "Period", "Gate Weave Duration In Frames", 3, 1, 120),
       slider("gateWeaveOffset_x", "Translation X", "Horizontal translation Gate Weave Impact", 10, 0, 100, 1),
       slider("gateWeaveOffset_y", "Translation Y", "Vertical translation Gate Weave Impact", 10, 0, 100, 1),
       slider("gateWeaveRotate", "Rotation", "Rotation Gate Weave Impact", 5, 0, 100, 1),
       slider("gateWeaveImpact", "Impact", "Total Impact Gate Weave", 100, 0, 100, 1),
       toggle("gateWeaveKeepSize", {"Auto Zoom", "Zoom and Keep Source Size", "Zoom and Keep Source Size"}, true),
       toggle("gateWeaveEnabled", {"Enabled", "Enabled", "Enabled"}, false)});
}

TEST_F(GateWeavePage, AChosenPresetSetsTheParametersAndRendersItsRecordWithImpact) {
  auto& instance = make();
  const json params = params_of(instance);
  EXPECT_EQ(param(params, "gateWeaveProfileSelector")["enums"],
            json::array({"custom", "steady", "standard", "worn_projector", "super8", "telecine"}));
  EXPECT_EQ(param(params, "gateWeaveProfileSelector")["value"], "standard");
  for (const auto& name : custom_only) EXPECT_TRUE(param(params, name)["secret"].get<bool>()) << name;
  for (const char* name : {"gateWeaveImpact", "gateWeaveEnabled"})
    EXPECT_FALSE(param(params, name)["secret"].get<bool>()) << name;

  // Two parameters get keys before the preset is chosen, because they are treated differently:
  // Rotation is driven by the preset and loses its keys, while Impact stays live and keeps them.
  instance.set_key("gateWeaveRotate", 0, number(1));
  instance.set_key("gateWeaveRotate", 10, number(2));
  instance.set_key("gateWeaveImpact", 0, number(0));
  instance.set_key("gateWeaveImpact", 10, number(50));
  ASSERT_EQ(instance.user_edit("gateWeaveProfileSelector", text("telecine")), kOfxStatOK);
  // Telecine Transfer: no auto zoom, period 6, translation 8 and 15, rotation 3.
  EXPECT_EQ(instance.value("gateWeaveKeepSize"), flag(false));
  EXPECT_EQ(instance.value("gateWeavePeriod"), number(6));
  EXPECT_EQ(instance.value("gateWeaveRotate"), number(3));
  EXPECT_EQ(keys(instance, "gateWeaveRotate"), 0u);
  // Only the key at the current time takes the preset's 100; the key at frame 10 still holds 50.
  EXPECT_EQ(instance.value_at("gateWeaveImpact", 0), number(100));
  EXPECT_EQ(keys(instance, "gateWeaveImpact"), 2u);

  ASSERT_EQ(instance.user_edit("gateWeaveKeepSize", flag(true)), kOfxStatOK);  // hidden: no effect
  ASSERT_EQ(instance.user_edit("gateWeaveEnabled", flag(true)), kOfxStatOK);
  // Frame 5 lies halfway between the Impact keys, so the State must show (100 + 50) / 2 = 75. The
  // record's own impact would give 100, and keys untouched by the preset would give 25.
  const State state = rendered(instance, 5);
  const states::GateWeave& w = state.gate_weave;
  EXPECT_EQ(w.impact.value, 75.f);
  EXPECT_FALSE(w.auto_zoom);
  EXPECT_EQ(w.period, 6);
  EXPECT_EQ(w.translate_curve_x.impact.value, 8.f);
  EXPECT_EQ(w.translate_curve_y.impact.value, 15.f);
  EXPECT_EQ(w.rotate.impact.value, 3.f);
  EXPECT_TRUE(w.enabled);
  EXPECT_TRUE(w.include);
}

TEST_F(GateWeavePage, CustomRendersTheParametersAtTheFrameTime) {
  auto& instance = make();
  // Choosing a preset first fills the parameters with values other than their defaults, which the
  // checks on translation X and period below rely on.
  ASSERT_EQ(instance.user_edit("gateWeaveProfileSelector", text("super8")), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("gateWeaveProfileSelector", text("custom")), kOfxStatOK);
  for (const auto& name : custom_only) EXPECT_FALSE(secret(instance, name)) << name;
  // The keys are set after the switch to "custom", since choosing a preset would remove them
  // again. At frame 5 they give (10 + 20) / 2 = 15.
  instance.set_key("gateWeaveOffset_y", 0, number(10));
  instance.set_key("gateWeaveOffset_y", 10, number(20));
  // Under "custom" this parameter is visible and its value reaches the State, whereas under a
  // preset the record decides.
  ASSERT_EQ(instance.user_edit("gateWeaveKeepSize", flag(false)), kOfxStatOK);
  const State state = rendered(instance, 5);
  const states::GateWeave& w = state.gate_weave;
  EXPECT_EQ(w.translate_curve_y.impact.value, 15.f);
  EXPECT_FALSE(w.auto_zoom);
  EXPECT_EQ(w.translate_curve_x.impact.value, 45.f);  // Super 8mm Camera stayed in the parameters
  EXPECT_EQ(w.period, 1);
  // Neither the preset nor the switch to "custom" turns the tool on; Enabled keeps its default
  // until it is edited.
  EXPECT_FALSE(w.enabled);
}

using GateWeavePageWithoutPresets = BarePageFixture;

TEST_F(GateWeavePageWithoutPresets, TheSelectorKeepsCustomAndTheParametersDriveTheRender) {
  auto& instance = make();
  EXPECT_EQ(param(params_of(instance), "gateWeaveProfileSelector")["enums"], json::array({"custom"}));
  for (const auto& name : custom_only) EXPECT_FALSE(secret(instance, name)) << name;
  // The value is far from the default of 5, so the check proves that the parameter itself reaches
  // the State.
  ASSERT_EQ(instance.user_edit("gateWeaveRotate", number(70)), kOfxStatOK);
  EXPECT_EQ(rendered(instance).gate_weave.rotate.impact.value, 70.f);
  // The message is expected once, although the instance was both created and rendered by now.
  EXPECT_EQ(logged_errors("GateWeave::selector: No profile repo found: Lumidrex error: Could not find profile repository: film"),
            1u);
}

// Each render animates the render copy one frame: with the default amplitudes (translation 10
// of 0..100 onto 0..0.0025, rotation 5 onto 0..0.01) and full impact the auto zoom is
// 1 / 1.0158114 on every frame, while the offsets move within their amplitude.
TEST_F(GateWeavePageWithoutPresets, EveryFrameIsAnimated) {
  auto& instance = make();
  ASSERT_EQ(instance.user_edit("grainEnabled", flag(false)), kOfxStatOK);  // not needed here
  // The tool is off by default and has to be switched on for the animation.
  ASSERT_EQ(instance.user_edit("gateWeaveEnabled", flag(true)), kOfxStatOK);
  // Both renders use the same default frame time, so a difference between them comes from the
  // animation advancing with each render and not from the time.
  const State first = rendered(instance), second = rendered(instance);
  for (const State* s : {&first, &second}) {
    EXPECT_NEAR(s->gate_weave.scale, 0.984435f, 1e-6f);
    // The bounds follow from the defaults: translation 10 of 100 is 0.1 * 0.0025 = 0.00025, and
    // rotation 5 of 100 is 0.05 * 0.01 = 0.0005. The offsets may have either sign, hence fabs.
    EXPECT_LE(std::fabs(s->gate_weave.translate_x), 0.00025f);
    EXPECT_LE(std::fabs(s->gate_weave.angle), 0.0005f);
  }
  EXPECT_NE(first.gate_weave.translate_x, second.gate_weave.translate_x);
}

}  // namespace
}  // namespace lumidrex::ofx::test
