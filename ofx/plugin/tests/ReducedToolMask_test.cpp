// Tool pages under a tool mask without the print media (0x40), the blue compensation (0x400)
// and the developer (0x80000) bits, beside the report build with them.
#include "ReportFixture.h"

namespace lumidrex::ofx::test {
namespace {

// Unlike find_named, which records a test failure when nothing matches, this only answers false,
// so it can be used to check that a name is absent.
bool declares(const json& context, const std::string& name) {
  // Groups such as printCorrectionGroup are listed under the pages and not only the parameters, so
  // both lists are searched.
  for (const auto& key : {"params", "pages"})
    for (const auto& item : context[key])
      if (item["name"] == name) return true;
  return false;
}

// Only the bundle differs from FullToolMask. The alias below gives the unchanged fixture a suite
// name of its own, so that each pair of tests reads as reduced against full.
class ReducedToolMask : public ReportFixture {
 protected:
  fs::path bundle_path() const override { return REPORT_REDUCED_BUNDLE; }
};
using FullToolMask = ReportFixture;

TEST_F(ReducedToolMask, LeavesOutThePrintMediaAndTheDeveloperPage) {
  const json context = described();
  for (const char* name : {"printProfileList", "printDownloadButton", "printIndexISO", "printProfileHash",
                           "developerGroup", "developerContrastGain", "developerEnabled"})
    EXPECT_FALSE(declares(context, name)) << name;
  for (const char* name : {"printCorrectionGroup", "printCorrectionExposure", "profilesGroup", "profileList"})
    EXPECT_TRUE(declares(context, name)) << name;
  // With the media controls gone, the exposure slider must be the first child of the print page.
  EXPECT_EQ(find_named(context["pages"], "printCorrectionGroup")["children"][0], "printCorrectionExposure");
  // The blue compensation parameter stays declared without its bit, but hidden and at 0, so it can
  // still be looked up by name.
  const json defringe = find_named(context["params"], "halationDefringe");
  EXPECT_EQ(defringe["secret"], true);
  EXPECT_EQ(defringe["default"], 0.0);
}

TEST_F(FullToolMask, DeclaresThePrintMediaTheDeveloperAndTheBlueCompensation) {
  const json context = described();
  for (const char* name : {"printProfileList", "printIndexISO", "developerGroup", "developerEnabled"})
    EXPECT_TRUE(declares(context, name)) << name;
  EXPECT_EQ(find_named(context["params"], "halationDefringe")["secret"], false);
}

TEST_F(ReducedToolMask, PrintCorrectionsApplyAndTheMediaIsNotTouched) {
  auto& instance = make();
  ASSERT_EQ(instance.user_edit("printCorrectionExposure", number(1.5)), kOfxStatOK);
  const json s = rendered(instance);
  EXPECT_EQ(s["print"]["exposure"], 1.5);
  EXPECT_EQ(s["print"]["media"]["include"], false);
  EXPECT_EQ(s["print"]["media"]["id"], "");  // as in the default State
  // The whole object is compared, so an extra developer key in the State would fail as well.
  EXPECT_EQ(s["developer"], (json{{"include", false}, {"enabled", false}}));
}

TEST_F(FullToolMask, TheMediaFollowsTheList) {
  auto& instance = make();
  const json s = rendered(instance);
  // No edit comes before the render: the media and its id "linear" come from the list's initial
  // selection.
  EXPECT_EQ(s["print"]["media"]["include"], true);
  EXPECT_EQ(s["print"]["media"]["id"], "linear");
  EXPECT_EQ(s["developer"]["include"], true);
}

// Without presets in these builds the halation page works from its parameters.
TEST_F(ReducedToolMask, TheHiddenBlueCompensationKeepsTheStateValue) {
  auto& instance = make();
  // The edit of the hidden parameter succeeds, yet its 40 must not reach the State, which stays at
  // 0.
  ASSERT_EQ(instance.user_edit("halationDefringe", number(40)), kOfxStatOK);
  EXPECT_EQ(rendered(instance)["halation_blue_compensation"], 0.0);
}

// The same edit as in the reduced build, here passed on to the State as 40.
TEST_F(FullToolMask, TheBlueCompensationReachesTheState) {
  auto& instance = make();
  ASSERT_EQ(instance.user_edit("halationDefringe", number(40)), kOfxStatOK);
  EXPECT_EQ(rendered(instance)["halation_blue_compensation"], 40.0);
}

}  // namespace
}  // namespace lumidrex::ofx::test
