// The instance and its pages, seen through a build whose Input, Grain, Halation and Export
// slots hold probe pages that report every call: construction, the calling order, the
// parameter-change dispatch, the description helpers and the common page with an Input page.
#include <gtest/gtest.h>

#include <algorithm>

#include "PluginFixture.h"
#include "lumidrex/ofxhost/Description.h"

namespace lumidrex::ofx::test {
namespace {

using nlohmann::json;
using Texts = std::vector<std::string>;

// The same text that the Identity test expects of plugin_full_name(); a version change alters
// both.
constexpr char kTitle[] = "Lumidrex Zenn Brightmoor 7.4.1-beta9.build1";

// A missing name is reported as a failure and yields null, so the test is marked failed even if
// the caller goes on.
json param(const json& context, const std::string& name) {
  for (const auto& p : context["params"])
    if (p["name"] == name) return p;
  ADD_FAILURE() << "no parameter " << name;
  return {};
}

// Probe pages log each call as a line of text, so the tests compare whole lists of lines and with
// them the order of calls.
class Instance_ : public ProbeFixture {
 protected:
  // The pages' reports since the last call.
  Texts reports() {
    // The log messages pile up in the host; seen_ counts those already handed out, so each call
    // returns the new ones only.
    Texts all = messages(kOfxMessageLog);
    Texts fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }
  // Must go back to 0 whenever the host's records are cleared, or reports() would start past the
  // end of the list.
  std::size_t seen_ = 0;
};

TEST_F(Instance_, PagesAreMadeThenWriteTheStateAtTimeZero) {
  make();
  const std::string flags = " include input=1 film=1 breath=1 blur=0 precision_half=1";
  // Two orders meet here: pages are created as input, grain, halation, export, but update the
  // State as input, halation, grain, export. The number after update_state is the time.
  EXPECT_EQ(reports(), (Texts{std::string("input created ") + kTitle, std::string("grain created ") + kTitle,
                              std::string("halation created ") + kTitle, std::string("export created ") + kTitle,
                              "input update_state 0" + flags, "halation update_state 0", "grain update_state 0",
                              "export update_state 0"}));
}

TEST_F(Instance_, EachRenderUpdatesTheStateAtItsTimeAndSkippedWindowsDoNot) {
  auto& instance = make();
  // Drops the lines from construction.
  reports();
  instance.set_input(HostImage(6, 4, 0.5f));
  RenderRequest request;
  request.time = 12;
  ASSERT_EQ(instance.render(request).status, kOfxStatOK);
  const std::string flags = " include input=1 film=1 breath=1 blur=0 precision_half=1";
  EXPECT_EQ(reports(), (Texts{"input update_state 12" + flags, "halation update_state 12", "grain update_state 12",
                              "export update_state 12"}));
  // A 200 by 180 window with a 6 by 4 input: the render still returns OK, but no page is asked to
  // update.
  request.window = OfxRectI{0, 0, 200, 180};
  ASSERT_EQ(instance.render(request).status, kOfxStatOK);
  EXPECT_TRUE(reports().empty());
}

TEST_F(Instance_, DisableAllToolsActsOnlyOnAUserEdit) {
  auto& instance = make();
  reports();
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  auto lines = reports();
  // Then the host reports the Enabled values that the pages set, as plug-in edits.
  ASSERT_GE(lines.size(), 8u);
  // The 1 is the reason of a plug-in edit, against the 0 of a user edit in the lines below. How
  // many follow is left open.
  for (std::size_t i = 8; i < lines.size(); ++i) EXPECT_NE(lines[i].find("_enabled 1 "), std::string::npos) << lines[i];
  lines.resize(8);
  // All four pages are told to disable before the first one hears changed_param, both times in the
  // update order.
  EXPECT_EQ(lines, (Texts{"input disable allDisableButton", "halation disable allDisableButton",
                              "grain disable allDisableButton", "export disable allDisableButton",
                              "input changed_param allDisableButton 0 precision_half=1",
                              "halation changed_param allDisableButton 0 precision_half=1",
                              "grain changed_param allDisableButton 0 precision_half=1",
                              "export changed_param allDisableButton 0 precision_half=1"}));
  // Grain is enabled by default, so this false comes from the button.
  EXPECT_EQ(instance.value("probe_grain_enabled"), flag(false));

  for (const auto reason : {ChangeReason::plugin_edited, ChangeReason::time}) {
    ASSERT_EQ(instance.changed("allDisableButton", reason), kOfxStatOK);
    // The pages may still hear of the change; only the disabling must not happen.
    for (const auto& line : reports()) EXPECT_EQ(line.find("disable "), std::string::npos) << line;
  }
}

TEST_F(Instance_, EveryPageSeesEveryChangeAndThePrecisionIsReadAgain) {
  auto& instance = make();
  reports();
  // The very first line already shows precision_half=0: the instance reads the precision before it
  // tells any page. The next edit, of another parameter, keeps it.
  ASSERT_EQ(instance.user_edit("precisionComputation", text("normal")), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("probe_halation_enabled", flag(true)), kOfxStatOK);
  EXPECT_EQ(reports(), (Texts{"input changed_param precisionComputation 0 precision_half=0",
                              "halation changed_param precisionComputation 0 precision_half=0",
                              "grain changed_param precisionComputation 0 precision_half=0",
                              "export changed_param precisionComputation 0 precision_half=0",
                              "input changed_param probe_halation_enabled 0 precision_half=0",
                              "halation changed_param probe_halation_enabled 0 precision_half=0",
                              "grain changed_param probe_halation_enabled 0 precision_half=0",
                              "export changed_param probe_halation_enabled 0 precision_half=0"}));
}

TEST_F(Instance_, ProfileButtonsStartStockSyncThenEveryPageReloads) {
  auto& instance = make();
  // The error text names the path tried, so the expected one is built from the bundle.
  const std::string program = (std::filesystem::path(PROBE_BUNDLE) / "Contents" / "apps" / "StockSync").string();
  for (const char* button : {"updateButton", "filmDownloadButton", "printDownloadButton", "cameraDownloadButton"}) {
    host_->clear_records();
    seen_ = 0;
    // Unlike the disable button, these act on a plug-in edit too.
    ASSERT_EQ(instance.changed(button, ChangeReason::plugin_edited), kOfxStatOK) << button;
    // The bundle holds no companion programs: the launch fails with the installation path.
    EXPECT_EQ(messages(kOfxMessageError),
              Texts{"StockSync: Unknown error \n\nLumidrex installation path: " + program + " \n\n"});
    const auto lines = reports();
    // Four update_profiles lines come first, then the four changed_param lines; indexes 0, 3 and 4
    // check both ends of the first run and the start of the second.
    ASSERT_EQ(lines.size(), 8u) << button;
    EXPECT_EQ(lines[0], std::string("input update_profiles ") + button);
    EXPECT_EQ(lines[3], std::string("export update_profiles ") + button);
    EXPECT_EQ(lines[4].rfind("input changed_param ", 0), 0u);
  }
}

TEST_F(Instance_, TheExportButtonStartsCubeForge) {
  auto& instance = make();
  // The launch fails, yet the action returns OK and the error goes out as a message.
  ASSERT_EQ(instance.changed("exportButton", ChangeReason::user_edited), kOfxStatOK);
  const std::string program = (std::filesystem::path(PROBE_BUNDLE) / "Contents" / "apps" / "CubeForge").string();
  EXPECT_EQ(messages(kOfxMessageError),
            Texts{"CubeForge: Unknown error \n\nLumidrex installation path: " + program + " \n\n"});
}

TEST_F(Instance_, PagesDescribeInOrderBeforeTheCommonPage) {
  ASSERT_EQ(plugin_->prepare(kOfxImageEffectContextFilter), kOfxStatOK);
  const json context = describe_plugin(*plugin_)["contexts"][kOfxImageEffectContextFilter];
  Texts pages;
  for (const auto& page : context["pages"]) pages.push_back(page["name"]);
  // This is the creation order, not the update order, with the common page last.
  EXPECT_EQ(pages, (Texts{"probe_input", "probe_grain", "probe_halation", "probe_export", "propertiesGroup"}));
  // With an Input page the precision follows the default State: half.
  EXPECT_EQ(param(context, "precisionComputation")["default"], "half");
  // Grain is on by the default-on mask.
  EXPECT_EQ(param(context, "probe_grain_enabled")["default"], true);
}

TEST_F(Instance_, TheFourHelpersDeclareTheirParameters) {
  ASSERT_EQ(plugin_->prepare(kOfxImageEffectContextFilter), kOfxStatOK);
  const json context = describe_plugin(*plugin_)["contexts"][kOfxImageEffectContextFilter];
  // The first page is the Input probe's, whose parameters are checked below.
  const json page = context["pages"][0];
  EXPECT_EQ(page["children"], json::array({"probe_input_enabled", "probeAmount", "probeCount", "probeMode", "probeSpace"}));

  const json amount = param(context, "probeAmount");
  EXPECT_EQ(amount["type"], kOfxParamTypeDouble);
  EXPECT_EQ(amount["label"], "Amount");
  // One label fills all three lengths.
  EXPECT_EQ(amount["short_label"], "Amount");
  EXPECT_EQ(amount["long_label"], "Amount");
  EXPECT_EQ(amount["hint"], "Amount hint");
  EXPECT_EQ(amount["default"], 80.0);
  EXPECT_EQ(amount["min"], 50.0);
  EXPECT_EQ(amount["max"], 120.0);
  // The display range repeats the hard range.
  EXPECT_EQ(amount["display_min"], 50.0);
  EXPECT_EQ(amount["display_max"], 120.0);
  // 0.1 as a float, widened to double; a plain 0.1 would not compare equal.
  EXPECT_EQ(amount["increment"], 0.10000000149011612);
  EXPECT_EQ(amount["double_type"], kOfxParamDoubleTypeScale);
  EXPECT_EQ(amount["animates"], true);
  EXPECT_EQ(amount["evaluate_on_change"], true);
  EXPECT_EQ(amount["script_name"], "probeAmount");

  const json count = param(context, "probeCount");
  EXPECT_EQ(count["type"], kOfxParamTypeInteger);
  EXPECT_EQ(count["default"], 3);
  EXPECT_EQ(count["display_min"], 1);
  EXPECT_EQ(count["display_max"], 9);
  EXPECT_EQ(count["evaluate_on_change"], false);
  EXPECT_EQ(count["animates"], true);
  // The integer gets no increment property at all, rather than a zero one.
  EXPECT_FALSE(count["properties"].contains(kOfxParamPropIncrement));

  const json mode = param(context, "probeMode");
  EXPECT_EQ(mode["type"], kOfxParamTypeChoice);
  EXPECT_EQ(mode["default"], 0);
  EXPECT_EQ(mode["options"], json::array({"Small (17x17x17)", "Normal (33x33x33)"}));
  // The hint lists each option after a blank line, as "option: description"; here both halves are
  // the same text.
  EXPECT_EQ(mode["hint"], "LUT Size\n\nSmall (17x17x17): Small (17x17x17)\nNormal (33x33x33): Normal (33x33x33)");
  EXPECT_EQ(mode["script_name"], "probeMode");  // the host's default

  const json space = param(context, "probeSpace");
  EXPECT_EQ(space["type"], kOfxParamTypeStrChoice);
  EXPECT_EQ(space["animates"], false);
  EXPECT_EQ(space["script_name"], "probeSpace");
  EXPECT_EQ(space["parent"], "probeGroup");
  EXPECT_EQ(space["long_label"], "Space");

  // Without page and group the parameter joins neither.
  EXPECT_EQ(param(context, "probeLoose")["parent"], "");
  // Every page is searched, as the parameter could have joined another page than the Input
  // probe's.
  for (const auto& p : context["pages"])
    EXPECT_EQ(std::count(p["children"].begin(), p["children"].end(), "probeLoose"), 0);
}

}  // namespace
}  // namespace lumidrex::ofx::test
