// The monitor page: its declarations and the two overlays that exclude each other.
#include "ReportFixture.h"

namespace lumidrex::ofx::test {
namespace {

// Checks that two overlay switches exclude each other when a user ticks one, while values saved in
// a project, or changes reported as the plug-in's own, may leave both on. The tests read each
// outcome twice: switches() takes the parameters of the instance and overlays() the enabled flags
// in the State. Both return false color first and clipping second, so their pairs can be compared
// directly.
class MonitorPage : public ReportFixture {
 protected:
  static std::pair<bool, bool> switches(Instance& instance) {
    return {instance.value("falseColorEnabled").n[0] != 0, instance.value("clippingColorsEnabled").n[0] != 0};
  }
  static std::pair<bool, bool> overlays(const json& state) {
    return {state["output"]["false_colors"]["enabled"], state["output"]["clipping_colors"]["enabled"]};
  }
};

TEST_F(MonitorPage, DeclaresTwoSwitchesThatStartOff) {
  const json context = described();
  expect_page(context, "falseColorGroup", "Monitor Group", {"Monitor", "Monitor", "Monitor"});
  expect_params(context, "falseColorGroup",
                {boolean("falseColorEnabled", {"False Color IRE, 16 zones", "Check False Colors", "Check False Colors"},
                         false, false, true),
                 boolean("clippingColorsEnabled", {"Clipping Indication", "Clipping Indication", "Clipping Indication"},
                         false, false, true)});
}

TEST_F(MonitorPage, AUserClickOnOneOverlaySwitchesTheOtherOff) {
  auto& instance = make();
  const json first = updated()["output"];
  EXPECT_EQ(first["false_colors"], (json{{"include", true}, {"enabled", false}}));
  EXPECT_EQ(first["clipping_colors"], (json{{"include", true}, {"enabled", false}}));

  // The clicks go one way, then the other, then back, so each switch is seen both clearing its
  // partner and being cleared by it.
  ASSERT_EQ(instance.user_edit("falseColorEnabled", flag(true)), kOfxStatOK);
  EXPECT_EQ(overlays(rendered(instance)), std::make_pair(true, false));
  ASSERT_EQ(instance.user_edit("clippingColorsEnabled", flag(true)), kOfxStatOK);
  EXPECT_EQ(switches(instance), std::make_pair(false, true));
  EXPECT_EQ(overlays(rendered(instance)), std::make_pair(false, true));
  ASSERT_EQ(instance.user_edit("falseColorEnabled", flag(true)), kOfxStatOK);
  EXPECT_EQ(switches(instance), std::make_pair(true, false));
  EXPECT_EQ(overlays(rendered(instance)), std::make_pair(true, false));

  // Not by the host or the plug-in.
  instance.set("clippingColorsEnabled", flag(true));
  // False color is still on from the last click, so set() makes both true. A handler that ignored
  // the reason would clear the other switch here and give (false, true).
  ASSERT_EQ(instance.changed("clippingColorsEnabled", ChangeReason::plugin_edited), kOfxStatOK);
  EXPECT_EQ(switches(instance), std::make_pair(true, true));
}

TEST_F(MonitorPage, BothSavedOnStayOnUntilAClickThatUnticksBoth) {
  StoredValues stored;
  stored["falseColorEnabled"].value = flag(true);
  stored["clippingColorsEnabled"].value = flag(true);
  auto& instance = make(stored);
  EXPECT_EQ(overlays(updated()), std::make_pair(true, true));
  // The click is an untick, yet it takes the other overlay with it: (true, true) becomes (false,
  // false), not (true, false).
  ASSERT_EQ(instance.user_edit("clippingColorsEnabled", flag(false)), kOfxStatOK);
  EXPECT_EQ(switches(instance), std::make_pair(false, false));
  EXPECT_EQ(overlays(rendered(instance)), std::make_pair(false, false));
}

TEST_F(MonitorPage, KeysAreNotFollowedPerFrame) {
  StoredValues stored;
  stored["falseColorEnabled"].keys = {{0, flag(true)}, {5, flag(false)}};
  stored["clippingColorsEnabled"].keys = {{0, flag(false)}, {5, flag(true)}};
  auto& instance = make(stored);
  // Time 8 lies past the keys at 5, so following the keys would give (false, true). The expected
  // (true, false) is the pair held by the keys at 0.
  EXPECT_EQ(overlays(rendered(instance, 8)), std::make_pair(true, false));
}

TEST_F(MonitorPage, DisableAllToolsUnticksBothAndLeavesTheImpact) {
  StoredValues stored;
  stored["falseColorEnabled"].value = flag(true);
  stored["clippingColorsEnabled"].value = flag(true);
  // 40 differs from the slider's default of 100, so a button that also reset the impact would be
  // noticed.
  stored["outputImpact"].value = number(40);
  auto& instance = make(stored);
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(switches(instance), std::make_pair(false, false));
  const json s = changed_state("allDisableButton");
  EXPECT_EQ(overlays(s), std::make_pair(false, false));
  EXPECT_EQ(s["output"]["opacity"], 40.0);
}

}  // namespace
}  // namespace lumidrex::ofx::test
