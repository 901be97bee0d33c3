// The blur page, present only with tool bit 0x40000000: its declarations, the State, and the
// ganged radii.
#include "ReportFixture.h"

namespace lumidrex::ofx::test {
namespace {

class BlurPage : public ReportFixture {
 protected:
  // Reads the first number of each radius in red, green, blue order, the order in which the State
  // lists them.
  static std::vector<double> radii(Instance& instance) {
    return {instance.value("blurRRadius").n[0], instance.value("blurGRadius").n[0], instance.value("blurBRadius").n[0]};
  }
};
// Runs with the fixture whose default-on mask holds the blur, so that declared defaults can be
// compared with those under BlurPage.
class BlurPageOn : public BlurOnFixture {};

// Loads the bundle at EMULSIONFX_BUNDLE in place of the fixture's own, so the description comes
// from the shipped set of tools.
class ShippedBuild : public ReportFixture {
 protected:
  fs::path bundle_path() const override { return EMULSIONFX_BUNDLE; }
};

TEST_F(BlurPage, DeclaresThreeRadiiGangEnabledAndLegacy) {
  const json context = described();
  const json page = find_named(context["pages"], "blurGroup");
  // The expand page shares the page's script name; its parameters come first.
  const Texts names = {"blurRRadius", "blurGRadius", "blurBRadius", "blurGang", "blurEnabled", "blurLegacy"};
  const json children = page["children"];
  // Guards the iterator arithmetic below: with fewer than six children, end() minus six would
  // point before the first one.
  ASSERT_GE(children.size(), names.size());
  EXPECT_EQ(json(Texts(children.end() - static_cast<long>(names.size()), children.end())), json(names));
  expect_page(context, "blurGroup", "Blur", {"Blur", "Blur", "Blur"});
  const json expected = {slider("blurRRadius", "Red Radius", "Apply Blur Red Channel", 4, 0, 120, 1),
                         slider("blurGRadius", "Green Radius", "Apply Blur Green Channel", 4, 0, 120, 1),
                         slider("blurBRadius", "Blue Radius", "Apply Blur Blue Channel", 4, 0, 120, 1),
                         boolean("blurGang", {"Gang", "Gang", "Gang"}, true, true, true),
                         boolean("blurEnabled", {"Enabled", "Enabled", "Enabled"}, false, false, true),
                         boolean("blurLegacy", {"Legacy", "Legacy", "Legacy"}, false, false, true)};
  for (const auto& e : expected) {
    const json actual = find_named(context["params"], e["name"]);
    // Only the keys named in the expected entry are compared, so further properties of the
    // parameter do not fail the test.
    for (const auto& [key, value] : e.items()) EXPECT_EQ(actual[key], value) << e["name"] << " " << key;
  }
}

// The declared default of blurEnabled comes from the default-on mask; under BlurPage the same
// parameter is declared off.
TEST_F(BlurPageOn, EnabledStartsOnWhenTheDefaultOnMaskIsTheBlurAlone) {
  EXPECT_EQ(find_named(described()["params"], "blurEnabled")["default"], true);
}

TEST_F(ShippedBuild, HasNeitherBlurNorColourChecker) {
  const json context = described();
  for (const auto& p : context["params"]) {
    const std::string name = p["name"];
    // rfind with position 0 matches only at the start of the name, so this is a prefix test.
    // blurGroup is exempt because the expand page uses that script name too and stays in the
    // shipped build.
    EXPECT_NE(name.rfind("blur", 0) == 0 && name != "blurGroup", true) << name;
    EXPECT_NE(name.rfind("cc_", 0), 0u) << name;
  }
}

// Built and switched on are separate: include is true because the tool bit is set, while enabled
// keeps its declared false. Gang and the three radii also show their declared defaults.
TEST_F(BlurPage, ANewInstanceBuildsTheBlurSwitchedOff) {
  make();
  EXPECT_EQ(
      updated()["blur"],
      (json{{"include", true}, {"enabled", false}, {"legacy", false}, {"gang", true}, {"radii", {4.0, 4.0, 4.0}}}));
}

TEST_F(BlurPage, WritesItsParameters) {
  StoredValues stored;
  stored["blurGang"].value = flag(false);
  stored["blurEnabled"].value = flag(true);
  stored["blurLegacy"].value = flag(true);
  stored["blurRRadius"].value = number(1);
  // Green runs from 0 at frame 0 to 100 at frame 10, so the render at frame 2 gives 20. Red and
  // blue have no keys and keep their stored values, blue at the top of its range.
  stored["blurGRadius"].keys = {{0, number(0)}, {10, number(100)}};
  stored["blurBRadius"].value = number(120);
  auto& instance = make(stored);
  EXPECT_EQ(
      rendered(instance, 2)["blur"],
      (json{{"include", true}, {"enabled", true}, {"legacy", true}, {"gang", false}, {"radii", {1.0, 20.0, 120.0}}}));
}

// Each step builds on the radii left by the one before, so the order of the edits matters.
TEST_F(BlurPage, GangedRadiiFollowTheOneTheUserMoves) {
  auto& instance = make();
  ASSERT_EQ(instance.user_edit("blurGRadius", number(10)), kOfxStatOK);
  // The edited radius is copied to the other two as an absolute value; differences between them
  // are not kept.
  EXPECT_EQ(radii(instance), (std::vector<double>{10, 10, 10}));
  ASSERT_EQ(instance.user_edit("blurBRadius", number(2.5)), kOfxStatOK);
  EXPECT_EQ(radii(instance), (std::vector<double>{2.5, 2.5, 2.5}));

  // Without Gang the radii go apart; switching Gang on leaves them until one moves.
  ASSERT_EQ(instance.user_edit("blurGang", flag(false)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("blurRRadius", number(7)), kOfxStatOK);
  EXPECT_EQ(radii(instance), (std::vector<double>{7, 2.5, 2.5}));
  ASSERT_EQ(instance.user_edit("blurGang", flag(true)), kOfxStatOK);
  EXPECT_EQ(radii(instance), (std::vector<double>{7, 2.5, 2.5}));
  // A change by the plug-in or the host moves nothing.
  instance.set("blurGRadius", number(3));
  // The value was already set above. This call only reports the change, and the reason
  // plugin_edited keeps the gang from copying 3 to red and blue.
  ASSERT_EQ(instance.changed("blurGRadius", ChangeReason::plugin_edited), kOfxStatOK);
  EXPECT_EQ(radii(instance), (std::vector<double>{7, 3, 2.5}));
  // Red already holds 7. The user's edit still counts as a move, so green and blue are pulled to
  // 7.
  ASSERT_EQ(instance.user_edit("blurRRadius", number(7)), kOfxStatOK);
  EXPECT_EQ(radii(instance), (std::vector<double>{7, 7, 7}));
}

// The button passes the blur by in both places: the parameter stays true, and so does the State
// that results from the press.
TEST_F(BlurPage, DisableAllToolsLeavesTheBlurOn) {
  StoredValues stored;
  stored["blurEnabled"].value = flag(true);
  auto& instance = make(stored);
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("blurEnabled"), flag(true));
  EXPECT_EQ(changed_state("allDisableButton")["blur"]["enabled"], true);
}

}  // namespace
}  // namespace lumidrex::ofx::test
