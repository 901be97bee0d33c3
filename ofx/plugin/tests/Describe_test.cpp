// What EmulsionFx describes to a host: its identity and properties, its clips and the common page.
#include <gtest/gtest.h>

#include "PluginFixture.h"
#include "lumidrex/ofxhost/Description.h"

namespace lumidrex::ofx::test {
namespace {

using nlohmann::json;

constexpr char kFullName[] = "Lumidrex Zenn Brightmoor 7.4.1-beta9.build1";
// Hosts find a plug-in by its identifier. It is also the name of the folder that holds the OpenCL
// cache, so a change here moves the cache as well.
constexpr char kIdentifier[] = "com.lumidrex.film_brightmoor_zenn.v7";

// Returns the first parameter with this name. If there is none, it records a failure that gives
// the name and returns a null JSON, which has no fields for the caller to read.
json param(const json& context, const std::string& name) {
  for (const auto& p : context["params"])
    if (p["name"] == name) return p;
  ADD_FAILURE() << "no parameter " << name;
  return {};
}

class Describe : public PluginFixture {
 protected:
  // Both contexts must be prepared before the description is read, because the tests look up
  // clips, pages and parameters under a context's name. The checks are EXPECT because ASSERT needs
  // a function that returns void.
  json describe() {
    for (const char* context : {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral})
      EXPECT_EQ(plugin_->prepare(context), kOfxStatOK) << context;
    return describe_plugin(*plugin_);
  }
};

TEST_F(Describe, IdentityAndEffectProperties) {
  EXPECT_EQ(plugin_->identifier(), kIdentifier);
  EXPECT_EQ(plugin_->version_major(), 7u);
  EXPECT_EQ(plugin_->version_minor(), 4u);
  const json props = describe()["properties"];
  // Values are compared as arrays, since an OFX property can have several dimensions; a single
  // value is an array of one. Several entries are promises to the host: no tiles, no access to
  // other frames of a clip, and instance-safe rendering, which lets the host render different
  // instances at once but not one instance twice at the same time.
  const std::pair<const char*, json> expected[] = {
      {kOfxPropVersion, {7, 4, 1, 614}},
      {kOfxPropVersionLabel, {kIdentifier}},
      {kOfxPropLabel, {kFullName}},
      {kOfxPropShortLabel, {kFullName}},
      {kOfxPropLongLabel, {kFullName}},
      {kOfxImageEffectPluginPropGrouping, {"Film Emulation"}},
      {kOfxPropPluginDescription, {"Lumidrex Zenn OFX Plugin is a tool for realistic film emulation."}},
      {kOfxImageEffectPropSupportedContexts, {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}},
      {kOfxImageEffectPropSupportedPixelDepths, {kOfxBitDepthFloat}},
      {kOfxImageEffectPluginPropSingleInstance, {0}},
      {kOfxImageEffectPluginPropHostFrameThreading, {1}},
      {kOfxImageEffectPropTemporalClipAccess, {0}},
      {kOfxImageEffectPluginPropFieldRenderTwiceAlways, {0}},
      {kOfxImageEffectPropSupportsMultipleClipPARs, {0}},
      {kOfxImageEffectPropSupportsMultiResolution, {0}},
      {kOfxImageEffectPropSupportsTiles, {0}},
      {kOfxImageEffectPluginRenderThreadSafety, {kOfxImageEffectRenderInstanceSafe}},
      {kOfxImageEffectPropOpenCLRenderSupported, {"true"}},
      {kOfxImageEffectPropNoSpatialAwareness, {"false"}},
  };
  // Only the listed properties are compared, so a new property does not fail here until it is
  // added to the table.
  for (const auto& [name, value] : expected) EXPECT_EQ(props[name], value) << name;
}

TEST_F(Describe, BothContextsHaveTheTwoRgbaClips) {
  const json d = describe();
  for (const char* context : {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}) {
    const json clips = d["contexts"][context]["clips"];
    // This must be an ASSERT, as the lines below index both clips. Their order is checked too:
    // Source first, then Output.
    ASSERT_EQ(clips.size(), 2u) << context;
    EXPECT_EQ(clips[0]["name"], "Source");
    EXPECT_EQ(clips[1]["name"], "Output");
    for (const auto& clip : clips) {
      const json& props = clip["properties"];
      EXPECT_EQ(props[kOfxImageEffectPropSupportedComponents], json::array({kOfxImageComponentRGBA}));
      EXPECT_EQ(props[kOfxImageEffectPropTemporalClipAccess], json::array({0}));
      EXPECT_EQ(props[kOfxImageEffectPropSupportsTiles], json::array({0}));
      EXPECT_EQ(props[kOfxImageClipPropIsMask], json::array({0}));
    }
  }
}

TEST_F(Describe, CommonPageWithThePrecisionChoiceAndTheButtons) {
  const json context = describe()["contexts"][kOfxImageEffectContextFilter];
  // The common page follows the tool pages.
  ASSERT_FALSE(context["pages"].empty());
  // The page is taken by position, not by name, so the test also fails if a tool page is ever
  // described after it.
  const json page = context["pages"].back();
  EXPECT_EQ(page["name"], "propertiesGroup");
  EXPECT_EQ(page["label"], "Options");
  EXPECT_EQ(page["short_label"], "Options");
  EXPECT_EQ(page["long_label"], "Lumidrex Common Options");
  EXPECT_EQ(page["hint"], "Options");
  EXPECT_EQ(page["children"], json::array({"precisionComputation", "updateButton", "allDisableButton"}));

  const json precision = param(context, "precisionComputation");
  EXPECT_EQ(precision["type"], kOfxParamTypeStrChoice);
  EXPECT_EQ(precision["label"], "Quality");
  EXPECT_EQ(precision["short_label"], "Quality");
  EXPECT_EQ(precision["long_label"], "Quality");
  EXPECT_EQ(precision["hint"], "Choose Precision Computation");
  EXPECT_EQ(precision["script_name"], "precisionComputation");
  // The stored values and the labels do not match word for word: "half" is shown as "Normal -
  // fast", and "normal" is shown as "High - slow". The two lists pair up by position, so they must
  // be kept in the same order.
  EXPECT_EQ(precision["enums"], json::array({"half", "normal"}));
  EXPECT_EQ(precision["options"], json::array({"Normal - fast", "High - slow"}));
  // The choice cannot be keyed, but a change to it still makes the host render again.
  EXPECT_EQ(precision["animates"], false);
  EXPECT_EQ(precision["evaluate_on_change"], true);
  EXPECT_EQ(precision["parent"], "");
  // With the Input page the default follows the default State: half precision.
  EXPECT_EQ(precision["default"], "half");

  // For the buttons all three labels are the same text and the hint is empty.
  for (const auto& [name, label] : {std::pair{"updateButton", "Check Profiles"}, {"allDisableButton", "Disable All Tools"}}) {
    const json button = param(context, name);
    EXPECT_EQ(button["type"], kOfxParamTypePushButton);
    EXPECT_EQ(button["label"], label);
    EXPECT_EQ(button["short_label"], label);
    EXPECT_EQ(button["long_label"], label);
    EXPECT_EQ(button["hint"], "");
  }
}

// Takes the plug-in through a whole life: describe, create, destroy, unload, then load again. The
// order matters, because an instance must be gone before its plug-in is unloaded.
TEST_F(Describe, EveryFactoryActionSucceedsAndLoadCanRepeat) {
  describe();
  make();
  instances_.clear();
  EXPECT_EQ(plugin_->unload(), kOfxStatOK);
  EXPECT_EQ(plugin_->load(), kOfxStatOK);
  // The host records the actions it sends, so this one loop covers the whole sequence above,
  // including those sent by the fixture's helpers.
  for (const auto& a : host_->actions()) EXPECT_EQ(a.status, kOfxStatOK) << a.action;
  // The OpenCL program cache of the container exists after load.
  const std::filesystem::path cache = std::filesystem::path(std::getenv("LUMIDREX_USER_LOCAL")) / "lumidrex" /
                                      kIdentifier / "opencl_cache";
  EXPECT_TRUE(std::filesystem::is_directory(cache)) << cache;
}

}  // namespace
}  // namespace lumidrex::ofx::test
