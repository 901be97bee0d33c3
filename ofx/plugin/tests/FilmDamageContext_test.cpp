// The film damage pages through the test host: the main page and the Custom page with five
// parameters per damage type, the shipped presets in the selector, and the rendered State from
// a preset (with the global values from the page) or from the parameters.
#include <gtest/gtest.h>

#include "PageFixture.h"

namespace lumidrex::ofx::test {
namespace {

// These spellings serve twice: as the middle part of the parameter names and as the names under
// which the State lists its damage types.
const Texts types = {"Dust", "Hairs", "Scratches"};
const Texts suffixes = {"_amount", "_scale", "_size_balance", "_negative_balance", "_enabled"};

// Every parameter of the Custom page.
Texts custom_only() {
  // Three types times five suffixes make fifteen names, such as filmDamageGroupDust_amount; the
  // three global ones bring the list to 18. A parameter added to the Custom page has to be added
  // here too, or the visibility checks pass it by.
  Texts names;
  for (const auto& type : types)
    for (const auto& suffix : suffixes) names.push_back("filmDamageGroup" + type + suffix);
  for (const char* name : {"filmDamageGlobalPeriod", "filmDamageGlobalOpacity", "filmDamageGlobalChromaticity"})
    names.push_back(name);
  return names;
}

// The result refers into the given State and must not outlive it. Passing a temporary works while
// the value is read in the same expression, as the last test does.
const states::PatchState& patch(const State& state, const std::string& name) {
  for (const auto& type : state.film_damage.damage_types)
    if (type.name == name) return type;
  // This records the failure and goes on, because the fatal assertions return without a value and
  // cannot be used in a function that returns one. The static empty patch gives the caller a valid
  // reference, and the checks on it then run against default values.
  ADD_FAILURE() << "no damage type " << name;
  static const states::PatchState none;
  return none;
}

using FilmDamagePage = PageFixture;

TEST_F(FilmDamagePage, DeclaresTheMainPageAndTheCustomPage) {
  const json context = described();
  // The step is a float widened to double, so it is not the same number as the double 0.1.
  const double step = 0.1f;
  expect_page(context, "filmDamageGroup", {"Film Damage", "Film Damage", "Film Damage"}, "Film Damage",
              {selector("filmDamageGlobalPresetSelector", "Choose Film Damage Profile"),
               slider("amountImpactDamageGroup", "Total Amount", "Total Amount", 0, -50, 50, step),
               toggle("filmDamageAmountJitter", {"Amount Jitter", "Amount Jitter", "Amount Jitter Enabled"}, true),
               toggle("filmDamageEnabled", {"Enabled", "All Damage Enabled", "All Damage Enabled"}, false)});

  struct TypeDefaults {
    std::string name;
    int amount;
    double scale, size_balance;
  };
  std::vector<Declared> custom;
  // The list's element type is deduced from the first entry, which is why just that one spells out
  // TypeDefaults; the other braces convert to it. Scratches start lower than the other two types:
  // 2 against 4 for the amount, 20 against 50 for the scale.
  for (const auto& t : {TypeDefaults{"Dust", 4, 50, 50}, {"Hairs", 4, 50, 50}, {"Scratches", 2, 20, 25}}) {
    const std::string base = "filmDamageGroup" + t.name;
    custom.push_back(int_slider(base + "_amount", t.name + " Amount", t.name + " Amount", t.amount, 0, 128));
    custom.push_back(slider(base + "_scale", "Scale", t.name + " Scale", t.scale, 0, 100, step));
    custom.push_back(slider(base + "_size_balance", "Size Balance", t.name + " Size Balance", t.size_balance, 0, 100,
                            step));
    custom.push_back(slider(base + "_negative_balance", "White-Black", t.name + " White-Black", 0, 0, 100, step));
    const std::string enabled = t.name + " Enabled";
    custom.push_back(toggle(base + "_enabled", {enabled, enabled, enabled}, true));
  }
  custom.push_back(int_slider("filmDamageGlobalPeriod", "Global Period", "The Frequency of Amount Changing in Frames",
                              1, 1, 120));
  custom.push_back(slider("filmDamageGlobalOpacity", "Global Opacity", "Global Opacity", 100, 0, 100, step));
  custom.push_back(
      slider("filmDamageGlobalChromaticity", "Global Chromaticity", "Global Chromaticity", 100, 0, 100, step));
  const std::string custom_label = "Film Damage / Custom";
  expect_page(context, "filmDamageGroup / Custom", {custom_label, custom_label, custom_label}, custom_label, custom);

  // The Custom page must come directly after the main page in the described order, so the names
  // are collected in that order and the neighbour is compared.
  Texts pages;
  for (const auto& page : context["pages"]) pages.push_back(page["name"]);
  const auto main = std::find(pages.begin(), pages.end(), "filmDamageGroup");
  // A fatal check, since the next line steps on from this position and reads what is there.
  ASSERT_NE(main, pages.end());
  EXPECT_EQ(*std::next(main), "filmDamageGroup / Custom");
}

TEST_F(FilmDamagePage, AChosenPresetSetsTheParametersAndRendersItsPatchesWithTheGlobalValues) {
  auto& instance = make();
  const json params = params_of(instance);
  EXPECT_EQ(param(params, "filmDamageGlobalPresetSelector")["enums"],
            json::array({"custom", "clean", "standard", "worn_print", "archive", "negative_dirt"}));
  EXPECT_EQ(param(params, "filmDamageGlobalPresetSelector")["value"], "standard");
  for (const auto& name : custom_only()) EXPECT_TRUE(param(params, name)["secret"].get<bool>()) << name;
  for (const char* name : {"amountImpactDamageGroup", "filmDamageAmountJitter", "filmDamageEnabled"})
    EXPECT_FALSE(param(params, name)["secret"].get<bool>()) << name;

  // Both parameters get two keys, because choosing a preset treats them differently: the dust
  // amount loses its keys, while the total amount keeps its own and has a value written into the
  // one at time 0.
  instance.set_key("filmDamageGroupDust_amount", 0, number(1));
  instance.set_key("filmDamageGroupDust_amount", 10, number(9));
  instance.set_key("amountImpactDamageGroup", 0, number(-10));
  instance.set_key("amountImpactDamageGroup", 10, number(10));
  ASSERT_EQ(instance.user_edit("filmDamageGlobalPresetSelector", text("negative_dirt")), kOfxStatOK);
  // Negative Dirt: total 0, period 3, dust 24, hairs 8, no scratches, white-black 100 on dust and hairs.
  EXPECT_EQ(instance.value("filmDamageGroupDust_amount"), number(24));
  EXPECT_EQ(keys(instance, "filmDamageGroupDust_amount"), 0u);
  EXPECT_EQ(instance.value("filmDamageGroupHairs_negative_balance"), number(100));
  EXPECT_EQ(instance.value("filmDamageGroupScratches_enabled"), flag(false));
  EXPECT_EQ(instance.value("filmDamageGlobalPeriod"), number(3));
  // The key at 0 goes from -10 to the preset's total of 0, and the key at 10 still holds 10. The
  // render at frame 5 relies on this pair.
  EXPECT_EQ(instance.value_at("amountImpactDamageGroup", 0), number(0));
  EXPECT_EQ(keys(instance, "amountImpactDamageGroup"), 2u);

  // The hidden per-type values come from the preset; the hidden global ones from the page.
  ASSERT_EQ(instance.user_edit("filmDamageGroupDust_amount", number(99)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("filmDamageGlobalOpacity", number(40)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("filmDamageAmountJitter", flag(false)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("filmDamageEnabled", flag(true)), kOfxStatOK);
  const State state = rendered(instance, 5);
  const states::FilmDamage& d = state.film_damage;
  // Halfway between the keys 0 at time 0 and 10 at time 10, so 5. Had the preset replaced the
  // keys, this would be 0; had it left the first key alone, it would also be 0, which is why the
  // keys are checked above as well.
  EXPECT_EQ(d.total_amount.value, 5.f);
  EXPECT_EQ(d.period, 3);
  EXPECT_EQ(d.opacity.value, 40.f);
  // Chromaticity was not edited after the preset was chosen, so it shows the value the page held
  // at that point.
  EXPECT_EQ(d.chromaticity.value, 100.f);
  EXPECT_FALSE(d.amount_jitter);
  EXPECT_TRUE(d.enabled);
  EXPECT_TRUE(d.include);
  EXPECT_EQ(patch(state, "Dust").amount.value, 24.f);
  EXPECT_EQ(patch(state, "Dust").negative_balance.value, 100.f);
  EXPECT_EQ(patch(state, "Hairs").amount.value, 8.f);
  EXPECT_FALSE(patch(state, "Scratches").enabled);
}

TEST_F(FilmDamagePage, CustomRendersThePerTypeParametersAtTheFrameTime) {
  auto& instance = make();
  // Passing through a preset first fills the parameters with values that differ from the defaults,
  // for instance 48 for the dust amount instead of 4. Going to Custom then unhides them and leaves
  // the values alone.
  ASSERT_EQ(instance.user_edit("filmDamageGlobalPresetSelector", text("archive")), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("filmDamageGlobalPresetSelector", text("custom")), kOfxStatOK);
  for (const auto& name : custom_only()) EXPECT_FALSE(secret(instance, name)) << name;
  EXPECT_EQ(instance.value("filmDamageGroupDust_amount"), number(48));  // Damaged Archive stays

  // Frame 5 lies midway between the keys 10 and 30, so the rendered scale is 10 + 20 * 5 / 10 =
  // 20.
  instance.set_key("filmDamageGroupHairs_scale", 0, number(10));
  instance.set_key("filmDamageGroupHairs_scale", 10, number(30));
  ASSERT_EQ(instance.user_edit("filmDamageGroupDust_enabled", flag(false)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("filmDamageGroupScratches_size_balance", number(61)), kOfxStatOK);
  const State state = rendered(instance, 5);
  EXPECT_EQ(patch(state, "Hairs").scale.value, 20.f);
  // The values not edited here, such as this 14, still come from the archive preset; the default
  // for hairs is 4.
  EXPECT_EQ(patch(state, "Hairs").amount.value, 14.f);
  EXPECT_EQ(patch(state, "Hairs").negative_balance.value, 30.f);
  // A type that is switched off stays in the State with its amount, so the list below still counts
  // three.
  EXPECT_FALSE(patch(state, "Dust").enabled);
  EXPECT_EQ(patch(state, "Dust").amount.value, 48.f);
  EXPECT_EQ(patch(state, "Scratches").size_balance.value, 61.f);
  EXPECT_EQ(patch(state, "Scratches").amount.value, 12.f);
  EXPECT_EQ(state.film_damage.total_amount.value, 30.f);
  EXPECT_EQ(state.film_damage.damage_types.size(), 3u);
}

// Rendering between the two edits makes the second one change a State that has already been
// rendered with damage on.
TEST_F(FilmDamagePage, SwitchingEnabledReachesTheRender) {
  auto& instance = make();
  ASSERT_EQ(instance.user_edit("filmDamageEnabled", flag(true)), kOfxStatOK);
  EXPECT_TRUE(rendered(instance).film_damage.enabled);
  ASSERT_EQ(instance.user_edit("filmDamageEnabled", flag(false)), kOfxStatOK);
  EXPECT_FALSE(rendered(instance).film_damage.enabled);
}

using FilmDamagePageWithoutPresets = BarePageFixture;

TEST_F(FilmDamagePageWithoutPresets, TheSelectorKeepsCustomAndTheParametersDriveTheRender) {
  auto& instance = make();
  EXPECT_EQ(param(params_of(instance), "filmDamageGlobalPresetSelector")["enums"], json::array({"custom"}));
  // With Custom as the one choice, its parameters have to be visible from the start, as no
  // selector change will come to unhide them.
  for (const auto& name : custom_only()) EXPECT_FALSE(secret(instance, name)) << name;
  ASSERT_EQ(instance.user_edit("filmDamageGroupScratches_amount", number(7)), kOfxStatOK);
  EXPECT_EQ(patch(rendered(instance), "Scratches").amount.value, 7.f);
  // The missing repository is logged once, although the instance is created, edited and rendered
  // in between.
  EXPECT_EQ(logged_errors("FilmDamage::selector: No profile repo found: Lumidrex error: Could not find profile repository: dirt"),
            1u);
}

}  // namespace
}  // namespace lumidrex::ofx::test
