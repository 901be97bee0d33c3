// The colour-checker page, present only with tool bit 0x80000000: its declarations and the State.
#include "ReportFixture.h"

namespace lumidrex::ofx::test {
namespace {

// The order matters: the State stores a chart as its index here, so "CC24 Passport" is 2.
const Texts kCharts = {"SG140, R0 (Kelvo Lab)", "SG96, R0 (Kelvo Lab)", "CC24 Passport"};

class ColorCheckerPage : public ReportFixture {};
class ColorCheckerPageBlurOn : public BlurOnFixture {};

TEST_F(ColorCheckerPage, DeclaresTheChartAndEnabled) {
  const json context = described();
  expect_page(context, "cc_Group", "Color Checker Group",
              {"Color Checker Generator", "Color Checker Generator", "Color Checker Generator"});
  expect_params(context, "cc_Group",
                {choice("cc_Selector", "CC Type", "CC Type", kCharts, true),
                 boolean("cc_Enabled", {"Enabled", "Enabled", "Enabled"}, false, false, true)});
}

// The default-on mask that switches the blur on has no effect on this page, so cc_Enabled is still
// declared off.
TEST_F(ColorCheckerPageBlurOn, TheDefaultOnMaskLeavesItOff) {
  EXPECT_EQ(find_named(described()["params"], "cc_Enabled")["default"], false);
}

TEST_F(ColorCheckerPage, WritesTheChartAtTheFramesTimeAndEnabled) {
  make();
  EXPECT_EQ(updated()["color_checker"], (json{{"include", true}, {"enabled", false}, {"chart", 0}}));

  StoredValues stored;
  stored["cc_Selector"].keys = {{0, number(0)}, {4, number(2)}};  // "CC24 Passport" from frame 4
  stored["cc_Enabled"].value = flag(true);
  auto& instance = make(stored);
  EXPECT_EQ(rendered(instance, 4)["color_checker"], (json{{"include", true}, {"enabled", true}, {"chart", 2}}));
  // A user's press of "Disable All Tools" leaves the checker on, both in its parameter and in the
  // resulting State.
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("cc_Enabled"), flag(true));
  EXPECT_EQ(changed_state("allDisableButton")["color_checker"]["enabled"], true);
}

// Stored indexes are clamped to the list, 0 to 2: 3 and 40 both become 2, and -1 becomes 0. Each
// case makes a new instance, so the index arrives as a stored value and not as a user's edit.
TEST_F(ColorCheckerPage, ChartIndexesOutsideTheListTakeTheNearestChart) {
  for (const auto& [index, chart] : {std::pair{2, 2}, {3, 2}, {40, 2}, {-1, 0}}) {
    StoredValues stored;
    stored["cc_Selector"].value = number(index);
    EXPECT_EQ(rendered(make(stored))["color_checker"]["chart"], chart) << index;
  }
}

}  // namespace
}  // namespace lumidrex::ofx::test
