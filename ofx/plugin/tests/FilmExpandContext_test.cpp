// The expand page: its declarations, what it writes into the State, and colour mode indexes
// outside its options.
#include "ProfilePageFixture.h"

namespace lumidrex::ofx::test {
namespace {

// The subclass adds no set-up; it names the suite.
class FilmExpandPage : public PageFixture {};

TEST_F(FilmExpandPage, DeclaresItsPointsModeAndEnabled) {
  const json context = described();
  // The page goes by the name blurGroup although its labels read Expand, so look-ups by name need
  // the former.
  expect_page(context, "blurGroup", "Expand", {"Expand", "Expand", "Expand"});
  expect_params(context, "blurGroup",
                {slider("blackPoint", "Black Point", "Apply black point correction", 0, -20, 30, 1),
                 slider("whitePoint", "White Point", "Apply white point correction", 100, 30, 120, 1),
                 choice("colorMode", "Color Mode", "Choose Expanding Color Mode", {"Normal", "Luma"}, true),
                 boolean("expandEnabled", {"Enabled", "Enabled", "Enabled"}, true)});
}

TEST_F(FilmExpandPage, ANewInstanceExpandsInNormalMode) {
  const json e = exported_state(make())["expand"];
  EXPECT_EQ(e["enabled"], true);
  EXPECT_EQ(e["blacks"]["value"], 0.0);
  EXPECT_EQ(e["whites"]["value"], 100.0);
  EXPECT_EQ(e["value.mode"], 0);
  // The page declares no impact parameter, so this value does not come from a slider.
  EXPECT_EQ(e["value.impact"], 1.0);
}

TEST_F(FilmExpandPage, WritesPointsAndModeClampingIndexesOutsideTheOptions) {
  const struct {
    int index;
    // With two options the last valid index is 1, so 5 becomes 1 and -2 becomes 0.
    int mode;
  } cases[] = {{0, 0}, {1, 1}, {5, 1}, {-2, 0}};
  for (const auto& c : cases) {
    // The index comes in as a stored value on a new instance, the way a saved project would bring
    // it, and not as a user edit.
    StoredValues stored;
    stored["blackPoint"].value = number(-7.5);
    stored["whitePoint"].value = number(112);
    stored["colorMode"].value = number(c.index);
    // Off is the opposite of the default, and the points and mode are expected in the State even
    // so.
    stored["expandEnabled"].value = flag(false);
    const json e = exported_state(make(stored))["expand"];
    EXPECT_EQ(e["value.mode"], c.mode) << c.index;
    EXPECT_EQ(e["blacks"]["value"], -7.5);
    EXPECT_EQ(e["blacks"]["min"], -20.0);
    EXPECT_EQ(e["whites"]["value"], 112.0);
    EXPECT_EQ(e["enabled"], false);
  }
}

TEST_F(FilmExpandPage, DisableAllToolsSwitchesItOffAndKeepsPointsAndMode) {
  // Mode 1 and black point 3 both differ from their defaults of 0, so a reset would show. The
  // switch needs no stored value because it starts on.
  StoredValues stored;
  stored["colorMode"].value = number(1);
  stored["blackPoint"].value = number(3);
  auto& instance = make(stored);
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("expandEnabled"), flag(false));
  const json e = exported_state(instance)["expand"];
  EXPECT_EQ(e["enabled"], false);
  EXPECT_EQ(e["value.mode"], 1);
  EXPECT_EQ(e["blacks"]["value"], 3.0);
}

}  // namespace
}  // namespace lumidrex::ofx::test
