/*
 * Checks the JSON description of the test plug-in against what it declares, from its identity and
 * properties to clips, pages and parameters. The fixture supplies the host and the plug-in;
 * describe() prepares the filter context and returns the description that the tests pick apart.
 * Besides values set by the plug-in, the tests pin the host's defaults and the properties that
 * follow others. The last test checks the record of actions through the plug-in's whole life.
 */
#include <gtest/gtest.h>

#include "GainFixture.h"
#include "lumidrex/ofxhost/Description.h"

namespace lumidrex::ofxhost::test {
namespace {

using nlohmann::json;

class Describe : public GainFixture {
 protected:
  // Preparing runs the load, describe and describe in context actions, as the record in the last
  // test shows, so a test needs no other setup.
  json describe() {
    EXPECT_EQ(plugin_->prepare(kOfxImageEffectContextFilter), kOfxStatOK);
    return describe_plugin(*plugin_);
  }
  // Searches by name, because parameters are listed in an array. A missing one is reported as a
  // failure with its name and gives a null value.
  static json param(const json& context, const std::string& name) {
    for (const auto& p : context["params"])
      if (p["name"] == name) return p;
    ADD_FAILURE() << "no parameter " << name;
    return {};
  }
};

TEST_F(Describe, TheBundleOffersOnePluginWithItsIdentity) {
  EXPECT_EQ(plugin_->identifier(), "org.lumidrex.test.gain");
  EXPECT_EQ(plugin_->api(), "OfxImageEffectPluginAPI");
  EXPECT_EQ(plugin_->api_version(), 1);
  EXPECT_EQ(plugin_->version_major(), 1u);
  EXPECT_EQ(plugin_->version_minor(), 2u);

  const json d = describe();
  // Raw properties are arrays even when they hold a single value, hence {"Gain"} and not "Gain".
  const json& props = d["properties"];
  EXPECT_EQ(props[kOfxPropLabel], json::array({"Gain"}));
  EXPECT_EQ(props[kOfxPropLongLabel], json::array({"Gain long"}));
  // The host declares the version as a list of open length, so all four parts must survive.
  EXPECT_EQ(props[kOfxPropVersion], json::array({1, 2, 3, 4}));
  EXPECT_EQ(props[kOfxImageEffectPropSupportedContexts],
            json::array({kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}));
  EXPECT_EQ(props[kOfxImageEffectPropOpenCLRenderSupported], json::array({"true"}));
  EXPECT_EQ(props[kOfxPluginPropFilePath], json::array({gain_bundle().string()}));
  EXPECT_EQ(plugin_->supported_contexts(),
            (std::vector<std::string>{kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}));
}

TEST_F(Describe, ClipsPagesAndEveryParameterProperty) {
  const json context = describe()["contexts"][kOfxImageEffectContextFilter];
  // Asserted, not just expected, because the next lines index into the array.
  ASSERT_EQ(context["clips"].size(), 2u);
  EXPECT_EQ(context["clips"][0]["name"], "Source");
  EXPECT_EQ(context["clips"][1]["properties"][kOfxImageEffectPropSupportedComponents],
            json::array({kOfxImageComponentRGBA}));

  ASSERT_EQ(context["pages"].size(), 1u);  // defined twice, one page
  // The order counts here: the children must come in the order in which the page lists them.
  EXPECT_EQ(context["pages"][0]["children"],
            json::array({"gain", "invert", "channels", "note", "centre", "mode", "reset", "mirror"}));
  EXPECT_EQ(context["pages"][0]["long_label"], "Gain page");

  // Nearly everything is set explicitly on this parameter, with different texts for the three
  // labels, so a mix-up between them would show.
  const json gain = param(context, "gain");
  EXPECT_EQ(gain["type"], kOfxParamTypeDouble);
  EXPECT_EQ(gain["label"], "Gain");
  EXPECT_EQ(gain["short_label"], "G");
  EXPECT_EQ(gain["long_label"], "Gain factor");
  EXPECT_EQ(gain["hint"], "Multiplies RGB");
  EXPECT_EQ(gain["script_name"], "gainScript");
  EXPECT_EQ(gain["default"], 1.0);
  EXPECT_EQ(gain["min"], 0.0);
  EXPECT_EQ(gain["max"], 4.0);
  EXPECT_EQ(gain["display_min"], 0.0);
  // Lower than the maximum of 4, which proves that the display range is kept apart from the hard
  // range.
  EXPECT_EQ(gain["display_max"], 2.0);
  EXPECT_EQ(gain["increment"], 0.01);
  EXPECT_EQ(gain["digits"], 3);
  EXPECT_EQ(gain["double_type"], kOfxParamDoubleTypeScale);
  EXPECT_EQ(gain["animates"], true);
  EXPECT_EQ(gain["evaluate_on_change"], true);
  EXPECT_EQ(gain["secret"], false);
  EXPECT_EQ(gain["enabled"], true);
  EXPECT_EQ(gain["parent"], "");

  const json invert = param(context, "invert");
  EXPECT_EQ(invert["short_label"], "Invert");  // follows the label
  EXPECT_EQ(invert["animates"], false);
  EXPECT_EQ(invert["script_name"], "invert");  // the host's default: the name

  const json channels = param(context, "channels");
  EXPECT_EQ(channels["options"], json::array({"All", "Red"}));
  EXPECT_EQ(channels["hint"], "Which channels\n\nAll: every channel");
  // The default of this choice is an index into its options, unlike that of "mode" below, which is
  // one of the enum strings.
  EXPECT_EQ(channels["default"], 0);

  const json note = param(context, "note");
  EXPECT_EQ(note["secret"], true);
  EXPECT_EQ(note["persistent"], true);
  EXPECT_EQ(note["default"], "");

  const json centre = param(context, "centre");
  // A parameter with two components has arrays for its default and ranges, one element for each
  // component.
  EXPECT_EQ(centre["default"], json::array({0.25, -0.5}));
  EXPECT_EQ(centre["display_min"], json::array({-1.0, -1.0}));  // follows the range
  EXPECT_EQ(centre["use_host_overlay_handle"], true);

  const json mode = param(context, "mode");
  // The enums are the values that are stored and the options are the texts shown for them, matched
  // by position: "slow" goes with "Slow".
  EXPECT_EQ(mode["enums"], json::array({"fast", "slow"}));
  EXPECT_EQ(mode["options"], json::array({"Fast", "Slow"}));
  EXPECT_EQ(mode["default"], "slow");
  EXPECT_EQ(mode["parent"], "extras");
}

TEST_F(Describe, AHostWithoutOverlayHandlesIsNotAskedForOne) {
  HostOptions options;
  options.host_overlay_handles = false;
  // The option has to be in place before the plug-in is described, so the fixture is started again
  // with it before describe() is called.
  start(options);
  const json centre = param(describe()["contexts"][kOfxImageEffectContextFilter], "centre");
  EXPECT_EQ(centre["use_host_overlay_handle"], false);
}

TEST_F(Describe, EveryActionAndItsStatusIsRecorded) {
  describe();
  {
    auto& instance = make();
    (void)instance;
    // Dropping the fixture's instances destroys them, which must happen while the plug-in is still
    // loaded.
    instances_.clear();
  }
  plugin_->unload();
  std::vector<std::string> actions;
  for (const auto& a : host_->actions()) {
    actions.push_back(a.action);
    // Stricter than the program's own check: the default reply would not pass here.
    EXPECT_EQ(a.status, kOfxStatOK) << a.action;
  }
  // The whole list is compared, so an extra, missing or repeated action fails as well as a wrong
  // order.
  EXPECT_EQ(actions, (std::vector<std::string>{kOfxActionLoad, kOfxActionDescribe,
                                               kOfxImageEffectActionDescribeInContext, kOfxActionCreateInstance,
                                               kOfxActionDestroyInstance, kOfxActionUnload}));
  // Index 3 is the create action, whose target names the plug-in and the number of the instance,
  // counted from 1.
  EXPECT_EQ(host_->actions()[3].target, "org.lumidrex.test.gain instance 1");
}

}  // namespace
}  // namespace lumidrex::ofxhost::test
