// The output page: its declaration and the total impact in the State.
#include "ReportFixture.h"

namespace lumidrex::ofx::test {
namespace {

// Checks the total impact slider from its declaration to the State, where its value at the
// rendered frame's time must arrive unscaled as the output's opacity.
class OutputPage : public ReportFixture {};

TEST_F(OutputPage, DeclaresTheTotalImpact) {
  const json context = described();
  expect_page(context, "outputGroup", "Output Group", {"Output", "Output", "Output"});
  expect_params(
      context, "outputGroup",
      json::array({slider("outputImpact", "Total Impact", "Apply global film impact correction", 100, 0, 100, 1)}));
}

TEST_F(OutputPage, WritesTheImpactAtTheFramesTime) {
  // Each impact holds a plain value and then its keys. The empty one falls back to the declared
  // default of 100. In the last case time 3 lies between 0 at 0 and 100 at 10, which gives 100 * 3
  // / 10 = 30.
  const struct {
    StoredParam impact;
    double time;
    double opacity;
  } cases[] = {{{}, 0, 100},
               {{number(0), {}}, 0, 0},
               {{number(100), {}}, 3, 100},
               {{{}, {{0, number(0)}, {10, number(100)}}}, 3, 30}};
  for (const auto& c : cases) {
    StoredValues stored;
    stored["outputImpact"] = c.impact;
    auto& instance = make(stored);
    const json out = rendered(instance, c.time)["output"];
    EXPECT_EQ(out["opacity"], c.opacity) << c.time;
    EXPECT_EQ(out["include"], true);
  }
}

}  // namespace
}  // namespace lumidrex::ofx::test
