/*
 * Keeps the host record, the suite tables fetched from it and a snapshot of the host's properties,
 * all as globals shared by the support code. setHost must store the record first; fetchSuites then
 * looks up the suites, rejects a host that lacks a required one and ends by filling the
 * description. The required suites are reached through accessors that throw when the pointer is
 * null, while users of the optional ones test for null themselves.
 */
#include "lumidrex/ofx/support/Host.h"

#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/PropertySet.h"

namespace OFX {
namespace Private {

// Only the pointer is kept, so the host's record must still exist when fetchSuites runs.
OfxHost* gHost = nullptr;
const OfxPropertySuiteV1* gPropSuite = nullptr;
const OfxParameterSuiteV1* gParamSuite = nullptr;
const OfxImageEffectSuiteV1* gEffectSuite = nullptr;
const OfxMemorySuiteV1* gMemorySuite = nullptr;
const OfxMultiThreadSuiteV1* gThreadSuite = nullptr;
const OfxMessageSuiteV1* gMessageSuite = nullptr;
const OfxMessageSuiteV2* gMessageSuiteV2 = nullptr;
const OfxProgressSuiteV1* gProgressSuiteV1 = nullptr;
const OfxProgressSuiteV2* gProgressSuiteV2 = nullptr;

namespace {

ImageEffectHostDescription gDescription;
bool gDescribed = false;

// fetchSuite hands back an untyped pointer, so T has to match the name and version given; nothing
// checks the pairing.
template <class T>
const T* fetch(const char* name, int version) {
  return static_cast<const T*>(gHost->fetchSuite(gHost->host, name, version));
}

void readDescription() {
  PropertySet host(gHost->host);
  auto& d = gDescription;
  const auto flag = [&](const char* property) { return host.propGetInt(property, 0, false) != 0; };
  // Compares the whole string: "true" is yes, while "false" or "needed" is no.
  const auto yes = [&](const char* property) { return host.propGetString(property, 0, false) == "true"; };
  d.hostName = host.propGetString(kOfxPropName, 0, false);
  d.hostLabel = host.propGetString(kOfxPropLabel, 0, false);
  // A host reporting {1, 4} gives major 1 and minor 4; with fewer than two values the fields keep
  // what they held.
  if (host.propGetDimension(kOfxPropAPIVersion, false) >= 2) {
    d.apiVersionMajor = host.propGetInt(kOfxPropAPIVersion, 0, false);
    d.apiVersionMinor = host.propGetInt(kOfxPropAPIVersion, 1, false);
  }
  d.hostIsBackground = flag(kOfxImageEffectHostPropIsBackground);
  d.supportsOverlays = flag(kOfxImageEffectPropSupportsOverlays);
  d.supportsMultiResolution = flag(kOfxImageEffectPropSupportsMultiResolution);
  d.supportsTiles = flag(kOfxImageEffectPropSupportsTiles);
  d.temporalClipAccess = flag(kOfxImageEffectPropTemporalClipAccess);
  d.supportsMultipleClipDepths = flag(kOfxImageEffectPropSupportsMultipleClipDepths);
  d.supportsMultipleClipPARs = flag(kOfxImageEffectPropSupportsMultipleClipPARs);
  d.supportsStringAnimation = flag(kOfxParamHostPropSupportsStringAnimation);
  d.supportsChoiceAnimation = flag(kOfxParamHostPropSupportsChoiceAnimation);
  d.supportsBooleanAnimation = flag(kOfxParamHostPropSupportsBooleanAnimation);
  d.supportsStrChoice = flag(kOfxParamHostPropSupportsStrChoice);
  // These two names are easy to swap: the property with Render in its name is for buffers, the
  // other for images.
  d.supportsOpenCLBuffersRender = yes(kOfxImageEffectPropOpenCLRenderSupported);
  d.supportsOpenCLImagesRender = yes(kOfxImageEffectPropOpenCLSupported);
  d.maxParameters = host.propGetInt(kOfxParamHostPropMaxParameters, 0, false);
  d.maxPages = host.propGetInt(kOfxParamHostPropMaxPages, 0, false);
  d.supportedContexts = host.propGetStringN(kOfxImageEffectPropSupportedContexts, false);
  d.supportedComponents = host.propGetStringN(kOfxImageEffectPropSupportedComponents, false);
  d.supportedPixelDepths = host.propGetStringN(kOfxImageEffectPropSupportedPixelDepths, false);
  gDescribed = true;
}

}  // namespace

const OfxPropertySuiteV1& propertySuite() {
  if (!gPropSuite) throw Exception::HostInadequate(kOfxPropertySuite);
  return *gPropSuite;
}

const OfxParameterSuiteV1& parameterSuite() {
  if (!gParamSuite) throw Exception::HostInadequate(kOfxParameterSuite);
  return *gParamSuite;
}

const OfxImageEffectSuiteV1& imageEffectSuite() {
  if (!gEffectSuite) throw Exception::HostInadequate(kOfxImageEffectSuite);
  return *gEffectSuite;
}

void setHost(OfxHost* host) { gHost = host; }

void fetchSuites() {
  if (!gHost || !gHost->fetchSuite) throw Exception::HostInadequate("no host record");
  gPropSuite = fetch<OfxPropertySuiteV1>(kOfxPropertySuite, 1);
  gParamSuite = fetch<OfxParameterSuiteV1>(kOfxParameterSuite, 1);
  gEffectSuite = fetch<OfxImageEffectSuiteV1>(kOfxImageEffectSuite, 1);
  gMemorySuite = fetch<OfxMemorySuiteV1>(kOfxMemorySuite, 1);
  gThreadSuite = fetch<OfxMultiThreadSuiteV1>(kOfxMultiThreadSuite, 1);
  gMessageSuiteV2 = fetch<OfxMessageSuiteV2>(kOfxMessageSuite, 2);
  // The version 2 table begins with the same message function as version 1, so one pointer serves
  // both and sendMessage needs no second path.
  gMessageSuite = gMessageSuiteV2 ? reinterpret_cast<const OfxMessageSuiteV1*>(gMessageSuiteV2)
                                  : fetch<OfxMessageSuiteV1>(kOfxMessageSuite, 1);
  gProgressSuiteV2 = fetch<OfxProgressSuiteV2>(kOfxProgressSuite, 2);
  // At most one progress pointer is set, which lets callers choose by testing version 2 first.
  gProgressSuiteV1 = gProgressSuiteV2 ? nullptr : fetch<OfxProgressSuiteV1>(kOfxProgressSuite, 1);
  // Checked before readDescription, since the host's properties cannot be read without the
  // property suite.
  if (!gPropSuite) throw Exception::HostInadequate(kOfxPropertySuite);
  if (!gParamSuite) throw Exception::HostInadequate(kOfxParameterSuite);
  if (!gEffectSuite) throw Exception::HostInadequate(kOfxImageEffectSuite);
  readDescription();
}

}  // namespace Private

// Returns null until fetchSuites has succeeded once. The pointer is to the one static record,
// which a later fetchSuites overwrites in place.
const ImageEffectHostDescription* getImageEffectHostDescription() {
  return Private::gDescribed ? &Private::gDescription : nullptr;
}

}  // namespace OFX
