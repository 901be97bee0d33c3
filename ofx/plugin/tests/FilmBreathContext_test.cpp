// The film breath page through the test host: what it declares, the shipped presets in its
// selector, and the rendered State from a preset (with Impact) or from the parameters.
#include <gtest/gtest.h>

#include "PageFixture.h"

namespace lumidrex::ofx::test {
namespace {

const Texts custom_only = {"filmBreathPeriod", "filmBreathExposure", "filmBreathContrast", "filmBreathColor"};

using FilmBreathPage = PageFixture;

TEST_F(FilmBreathPage, DeclaresItsParameters) {
  const json context = described();
  expect_page(context, "filmBreath", {"Film Breath", "Film Breath", "Film Breath"}, "Film Breath",
              {selector("filmBreathProfileSelector", "Choose Film Breath profile"),
               int_slider("filmBreathPeriod", "Period", "Breath Duration In Frames", 3, 1, 120),
               slider("filmBreathExposure", "Exposure", "Exposure Breath", 10, 0, 100, 1),
               slider("filmBreathContrast", "Tonal Contrast", "Tonal Contrast Breath", 10, 0, 100, 1),
               slider("filmBreathColor", "Color", "Color Breath", 10, 0, 100, 1),
               slider("filmBreathImpact", "Impact", "Total Impact Breath", 100, 0, 100, 1),
               toggle("filmBreathEnabled", {"Enabled", "Enabled", "Enabled"}, false)});
}

TEST_F(FilmBreathPage, AChosenPresetSetsTheParametersAndRendersItsRecordWithImpact) {
  auto& instance = make();
  const json params = params_of(instance);
  EXPECT_EQ(param(params, "filmBreathProfileSelector")["enums"],
            json::array({"custom", "subtle", "standard", "aged_print", "flicker", "hand_processed"}));
  EXPECT_EQ(param(params, "filmBreathProfileSelector")["value"], "standard");
  for (const auto& name : custom_only) EXPECT_TRUE(param(params, name)["secret"].get<bool>()) << name;
  EXPECT_FALSE(param(params, "filmBreathImpact")["secret"].get<bool>());

  instance.set_key("filmBreathExposure", 0, number(1));
  instance.set_key("filmBreathExposure", 10, number(2));
  instance.set_key("filmBreathImpact", 0, number(40));
  instance.set_key("filmBreathImpact", 10, number(80));
  ASSERT_EQ(instance.user_edit("filmBreathProfileSelector", text("hand_processed")), kOfxStatOK);
  // Hand Processed: period 4, length 48, exposure 60, contrast 40, colour 50, impact 100.
  EXPECT_EQ(instance.value("filmBreathPeriod"), number(4));
  EXPECT_EQ(instance.value("filmBreathExposure"), number(60));
  EXPECT_EQ(keys(instance, "filmBreathExposure"), 0u);
  EXPECT_EQ(instance.value_at("filmBreathImpact", 0), number(100));
  EXPECT_EQ(keys(instance, "filmBreathImpact"), 2u);

  ASSERT_EQ(instance.user_edit("filmBreathColor", number(1)), kOfxStatOK);  // hidden: no effect
  ASSERT_EQ(instance.user_edit("filmBreathEnabled", flag(true)), kOfxStatOK);
  const State state = rendered(instance, 5);
  const states::FilmBreath& b = state.film_breath;
  EXPECT_EQ(b.impact.value, 90.f);
  EXPECT_EQ(b.period, 4);
  EXPECT_EQ(b.length, 48);
  EXPECT_EQ(b.exposure.impact.value, 60.f);
  EXPECT_EQ(b.contrast.impact.value, 40.f);
  EXPECT_EQ(b.color.impact.value, 50.f);
  EXPECT_TRUE(b.enabled);
  EXPECT_TRUE(b.include);
}

TEST_F(FilmBreathPage, CustomRendersTheParametersAtTheFrameTime) {
  auto& instance = make();
  ASSERT_EQ(instance.user_edit("filmBreathProfileSelector", text("flicker")), kOfxStatOK);
  rendered(instance);
  ASSERT_EQ(instance.user_edit("filmBreathProfileSelector", text("custom")), kOfxStatOK);
  for (const auto& name : custom_only) EXPECT_FALSE(secret(instance, name)) << name;
  instance.set_key("filmBreathContrast", 0, number(0));
  instance.set_key("filmBreathContrast", 10, number(30));
  ASSERT_EQ(instance.user_edit("filmBreathPeriod", number(9)), kOfxStatOK);
  const State state = rendered(instance, 5);
  const states::FilmBreath& b = state.film_breath;
  EXPECT_EQ(b.contrast.impact.value, 15.f);
  EXPECT_EQ(b.period, 9);
  EXPECT_EQ(b.exposure.impact.value, 45.f);  // Projector Flicker stayed in the parameters
  EXPECT_EQ(b.length, 12);                   // and its length in the record
  EXPECT_FALSE(b.enabled);
}

// A project that stores a period far past the slider's, handed over by a host that does not
// clamp it: the instance is still made and renders, film breath on, its curves' cycles cut
// (10^8 frames times the length 24 is past the 32-bit range).
TEST_F(FilmBreathPage, APeriodStoredPastTheSliderStillRenders) {
  auto& instance = make({{"filmBreathProfileSelector", {text("custom"), {}}},
                         {"filmBreathPeriod", {number(100000000), {}}},
                         {"filmBreathEnabled", {flag(true), {}}}});
  ASSERT_EQ(instance.create_status(), kOfxStatOK);
  for (const double time : {0.0, 1.0}) {
    const State state = rendered(instance, time);
    EXPECT_TRUE(state.film_breath.enabled);
    EXPECT_EQ(state.film_breath.period, 100000000);
  }
}

using FilmBreathPageWithoutPresets = BarePageFixture;

TEST_F(FilmBreathPageWithoutPresets, TheSelectorKeepsCustomAndTheParametersDriveTheRender) {
  auto& instance = make();
  EXPECT_EQ(param(params_of(instance), "filmBreathProfileSelector")["enums"], json::array({"custom"}));
  for (const auto& name : custom_only) EXPECT_FALSE(secret(instance, name)) << name;
  ASSERT_EQ(instance.user_edit("filmBreathPeriod", number(17)), kOfxStatOK);
  EXPECT_EQ(rendered(instance).film_breath.period, 17);
  EXPECT_EQ(logged_errors("FilmBreath::selector: No profile repo found: Lumidrex error: Could not find profile repository: film"),
            1u);
}

}  // namespace
}  // namespace lumidrex::ofx::test
