/*
 * Drives the descriptor classes and the instance-side parameter set against the fake host. Tests
 * define parameters through a descriptor, call setters, and then read the fake's property maps
 * directly to see what reached the host. Some tests write to those maps first, to play the part of
 * a host that states a capability or holds a value. The exceptions expected show which host
 * answers the layer passes on and which it tolerates.
 */
#include "lumidrex/ofx/support/ParamDescriptors.h"

#include <gtest/gtest.h>

#include "FakeSuites.h"
#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/ImageEffect.h"
#include "lumidrex/ofx/support/Params.h"

namespace lumidrex::ofx::test {
namespace {

// Reads past the support layer and returns a copy, so a result doesn't follow later changes. A
// missing parameter or property, or a property of another type, throws and fails the test.
template <class T>
std::vector<T> values(FakeParamSet& set, const std::string& param, const std::string& property) {
  return std::get<std::vector<T>>(set.params.at(param)->props.values.at(property));
}

// Bases are built before members, so the fake suites are installed by the time desc is
// constructed.
class DescriptorTest : public FakeHostInstalled, public ::testing::Test {
 protected:
  // Must stay above desc and set, which are initialised from it in declaration order.
  FakeEffect effect;
  OFX::ImageEffectDescriptor desc{handle_of(effect)};
  FakeParamSet& set = effect.params;
};

// A label is added to the hint as "option: label", after a blank line for the first one and a
// single line break for those that follow. The option list itself holds the option names alone.
TEST_F(DescriptorTest, OptionsWithALabelExtendAHint) {
  auto* size = desc.defineChoiceParam("sizeSelector");
  size->setHint("LUT Size");
  size->appendOption("Small (17x17x17)", "Small (17x17x17)");
  size->appendOption("Normal (33x33x33)", "Normal (33x33x33)");
  EXPECT_EQ(values<std::string>(set, "sizeSelector", kOfxParamPropHint)[0],
            "LUT Size\n\nSmall (17x17x17): Small (17x17x17)\nNormal (33x33x33): Normal (33x33x33)");
  EXPECT_EQ(values<std::string>(set, "sizeSelector", kOfxParamPropChoiceOption),
            (std::vector<std::string>{"Small (17x17x17)", "Normal (33x33x33)"}));

  auto* grain = desc.defineChoiceParam("grainTypeGenerator");
  grain->setHint("Generator Mode");
  grain->appendOption("Analogue", "Analogue Grain");
  EXPECT_EQ(values<std::string>(set, "grainTypeGenerator", kOfxParamPropHint)[0],
            "Generator Mode\n\nAnalogue: Analogue Grain");

  // Order matters: the first option comes before any hint, so its label is dropped and isn't added
  // when the hint is set later. Both options still count.
  auto* vendor = desc.defineChoiceParam("inputVendor");
  vendor->appendOption("Select...", "Select...");  // no hint: nothing to extend
  vendor->setHint("Choose Camera Vendor");
  vendor->appendOption("Other");  // no label: the hint stays
  EXPECT_EQ(values<std::string>(set, "inputVendor", kOfxParamPropHint)[0], "Choose Camera Vendor");
  EXPECT_EQ(vendor->getNOptions(), 2);
}

TEST_F(DescriptorTest, APageDefinedTwiceIsThePageThatExists) {
  auto* first = desc.definePageParam("blurGroup");
  auto* radius = desc.defineDoubleParam("blurRRadius");
  first->addChild(*radius);
  auto* second = desc.definePageParam("blurGroup");
  auto* black = desc.defineDoubleParam("blackPoint");
  second->addChild(*black);
  second->addSkipRow();

  EXPECT_EQ(first, second);
  // Three definitions for four define calls: the page once, plus blurRRadius and blackPoint. The
  // second page call returned the existing object.
  EXPECT_EQ(set.defines, 3);
  EXPECT_EQ(values<std::string>(set, "blurGroup", kOfxParamPropPageChild),
            (std::vector<std::string>{"blurRRadius", "blackPoint", kOfxParamPageSkipRow}));
  // A name in use can't be taken again as another type, even through the same descriptor.
  EXPECT_THROW(desc.defineBooleanParam("blurGroup"), OFX::Exception::TypeRequest);

  // Through another descriptor of the same effect: the host's page, not a second one.
  OFX::ImageEffectDescriptor other(handle_of(effect));
  // This descriptor didn't define the page itself, but the fake host did record it and refuses a
  // second definition. The existing page must be used, so the child is appended to the three
  // entries already there and the count of definitions stays 3.
  auto* third = other.definePageParam("blurGroup");
  third->addChild(*radius);
  EXPECT_EQ(set.defines, 3);
  EXPECT_EQ(values<std::string>(set, "blurGroup", kOfxParamPropPageChild).back(), "blurRRadius");
  EXPECT_THROW(other.defineIntParam("blurGroup"), OFX::Exception::TypeRequest);
}

// The maps are checked and not the getters, so a setter that wrote to the wrong property would
// show. Booleans arrive as the ints 0 and 1, and the parent arrives as the group's name.
TEST_F(DescriptorTest, DoubleSetterWriteTheirProperties) {
  auto* group = desc.defineGroupParam("group");
  auto* d = desc.defineDoubleParam("compressionLevel");
  d->setLabels("Impact", "Impact short", "Impact long");
  d->setDefault(60);
  d->setRange(50, 120);
  d->setDisplayRange(50, 120);
  d->setIncrement(0.1f);
  d->setDoubleType(OFX::eDoubleTypeScale);
  d->setEvaluateOnChange(false);
  d->setAnimates(false);
  d->setParent(*group);

  EXPECT_EQ(values<std::string>(set, "compressionLevel", kOfxPropShortLabel)[0], "Impact short");
  EXPECT_EQ(values<double>(set, "compressionLevel", kOfxParamPropDefault)[0], 60);
  EXPECT_EQ(values<double>(set, "compressionLevel", kOfxParamPropMin)[0], 50);
  EXPECT_EQ(values<double>(set, "compressionLevel", kOfxParamPropDisplayMax)[0], 120);
  // The increment is passed as the float 0.1f and widened to double, which gives this value and
  // not 0.1.
  EXPECT_EQ(values<double>(set, "compressionLevel", kOfxParamPropIncrement)[0], 0.10000000149011612);
  EXPECT_EQ(values<std::string>(set, "compressionLevel", kOfxParamPropDoubleType)[0], "OfxParamDoubleTypeScale");
  EXPECT_EQ(values<int>(set, "compressionLevel", kOfxParamPropEvaluateOnChange)[0], 0);
  EXPECT_EQ(values<int>(set, "compressionLevel", kOfxParamPropAnimates)[0], 0);
  EXPECT_EQ(values<std::string>(set, "compressionLevel", kOfxParamPropParent)[0], "group");
}

TEST_F(DescriptorTest, APositionUsesTheHostHandleOnlyWhenAsked) {
  auto* centre = desc.defineDouble2DParam("vignettePosition");
  centre->setDefault(0, 0);
  centre->setRange(-1, -1, 1, 1);
  // A two-dimensional range is stored per property and not per axis: both minimums in one list,
  // both maximums in the other.
  EXPECT_EQ(values<double>(set, "vignettePosition", kOfxParamPropMin), (std::vector<double>{-1, -1}));
  EXPECT_EQ(values<double>(set, "vignettePosition", kOfxParamPropMax), (std::vector<double>{1, 1}));
  EXPECT_FALSE(centre->getHostHasNativeOverlayHandle());  // the host did not say

  // Written straight into the map, as a host would state it. Before this the property is absent,
  // and the getter must report false and not throw.
  set.params.at("vignettePosition")->props.values[kOfxParamPropHasHostOverlayHandle] = std::vector<int>{1};
  EXPECT_TRUE(centre->getHostHasNativeOverlayHandle());
  centre->setUseHostNativeOverlayHandle(true);
  // The literal is used in place of the constant to pin the actual string, which starts with a k.
  EXPECT_EQ(values<int>(set, "vignettePosition", "kOfxParamPropUseHostOverlayHandle")[0], 1);
}

// The two lists run in parallel: index 0 holds the enum "half" and the option "Normal - fast". The
// default is stored as the enum string, not as an index or the visible text.
TEST_F(DescriptorTest, StringChoicesKeepEnumsBesideTheirOptions) {
  auto* precision = desc.defineStrChoiceParam("precisionComputation");
  precision->appendOption("half", "Normal - fast");
  precision->appendOption("normal", "High - slow");
  precision->setDefault("half");
  EXPECT_EQ(values<std::string>(set, "precisionComputation", kOfxParamPropChoiceEnum),
            (std::vector<std::string>{"half", "normal"}));
  EXPECT_EQ(values<std::string>(set, "precisionComputation", kOfxParamPropChoiceOption),
            (std::vector<std::string>{"Normal - fast", "High - slow"}));
  EXPECT_EQ(values<std::string>(set, "precisionComputation", kOfxParamPropDefault)[0], "half");
  precision->resetOptions();
  EXPECT_EQ(precision->getNOptions(), 0);
  // The reset clears the enum list along with the options, or the two would no longer line up. The
  // property itself remains as an empty list, so the lookup succeeds.
  EXPECT_TRUE(values<std::string>(set, "precisionComputation", kOfxParamPropChoiceEnum).empty());
}

TEST_F(DescriptorTest, EffectDescriptorToleratesAHostWithoutTheOpenCLStrings) {
  desc.setVersion(7, 4, 1, 614, "com.lumidrex.film_brightmoor_zenn.v7");
  EXPECT_EQ(std::get<std::vector<int>>(effect.props.values.at(kOfxPropVersion)), (std::vector<int>{7, 4, 1, 614}));

  desc.setSupportsOpenCLBuffersRender(true);
  // This property is a string, "true", and not an int like the other flags tested here.
  EXPECT_EQ(std::get<std::vector<std::string>>(effect.props.values.at(kOfxImageEffectPropOpenCLRenderSupported))[0],
            "true");
  // From here the fake rejects names it doesn't hold yet. The next two setters must accept that
  // refusal, while the plugin grouping must still raise it.
  effect.props.strict = true;
  EXPECT_NO_THROW(desc.setSupportsOpenCLImagesRender(false));
  EXPECT_NO_THROW(desc.setNoSpatialAwareness(false));
  EXPECT_THROW(desc.setPluginGrouping("Film Emulation"), OFX::Exception::PropertyUnknownToHost);
}

// Gives the tests a parameter set on a bare handle, without an effect instance around it.
struct InstanceParams : OFX::ParamSet {
  explicit InstanceParams(OfxParamSetHandle handle) { setParamSetHandle(handle); }
};

TEST_F(DescriptorTest, InstanceParametersAreFetchedOnceAndOnlyAsTheirType) {
  desc.defineDoubleParam("bloomImpact");
  // The fake writes one result for each stored value, so this must be filled before getValue is
  // called.
  set.params.at("bloomImpact")->doubles = {60};
  InstanceParams params(handle_of(set));

  EXPECT_FALSE(params.paramExists("bloomMissing"));
  EXPECT_EQ(params.getParamType("bloomImpact"), OFX::eDoubleParam);
  auto* impact = params.fetchDoubleParam("bloomImpact");
  // A second fetch returns the same object, so pointers handed out earlier and later refer to one
  // parameter.
  EXPECT_EQ(params.fetchDoubleParam("bloomImpact"), impact);
  EXPECT_EQ(impact->getValue(), 60);
  impact->setValue(12.5);
  EXPECT_EQ(set.params.at("bloomImpact")->doubles[0], 12.5);
  // The two failures differ: a name that exists with another type raises TypeRequest, while a name
  // the host doesn't know raises the suite's status.
  EXPECT_THROW(params.fetchBooleanParam("bloomImpact"), OFX::Exception::TypeRequest);
  EXPECT_THROW(params.fetchIntParam("bloomMissing"), OFX::Exception::Suite);
}

}  // namespace
}  // namespace lumidrex::ofx::test
