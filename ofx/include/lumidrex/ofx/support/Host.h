#pragma once
// The host that loaded the plug-in: its record, the suites fetched from it and what it
// says about itself.

#include <string>
#include <vector>

#include "lumidrex/ofx/api/Api.h"

namespace OFX {

// What the host descriptor says, read once when the suites are fetched.
struct ImageEffectHostDescription {
  std::string hostName;
  std::string hostLabel;
  int apiVersionMajor = 1;
  int apiVersionMinor = 0;
  bool hostIsBackground = false;
  bool supportsOverlays = false;
  bool supportsMultiResolution = false;
  bool supportsTiles = false;
  bool temporalClipAccess = false;
  bool supportsMultipleClipDepths = false;
  bool supportsMultipleClipPARs = false;
  bool supportsStringAnimation = false;
  bool supportsChoiceAnimation = false;
  bool supportsBooleanAnimation = false;
  bool supportsStrChoice = false;
  bool supportsOpenCLBuffersRender = false;
  bool supportsOpenCLImagesRender = false;
  int maxParameters = -1;
  int maxPages = 0;
  std::vector<std::string> supportedContexts;
  std::vector<std::string> supportedComponents;
  std::vector<std::string> supportedPixelDepths;
};

// Valid after the host's load action has reached the support layer.
const ImageEffectHostDescription* getImageEffectHostDescription();

namespace Private {

extern OfxHost* gHost;
extern const OfxPropertySuiteV1* gPropSuite;
extern const OfxParameterSuiteV1* gParamSuite;
extern const OfxImageEffectSuiteV1* gEffectSuite;
extern const OfxMemorySuiteV1* gMemorySuite;
extern const OfxMultiThreadSuiteV1* gThreadSuite;
extern const OfxMessageSuiteV1* gMessageSuite;    // V1 record; also the head of V2
extern const OfxMessageSuiteV2* gMessageSuiteV2;  // null on a V1-only host
extern const OfxProgressSuiteV1* gProgressSuiteV1;
extern const OfxProgressSuiteV2* gProgressSuiteV2;

// The fetched suites; Exception::HostInadequate when the host gave none.
const OfxPropertySuiteV1& propertySuite();
const OfxParameterSuiteV1& parameterSuite();
const OfxImageEffectSuiteV1& imageEffectSuite();

// Keeps the host record (setHost of the plug-in record).
void setHost(OfxHost* host);
// Fetches every suite and reads the host description. Raises Exception::HostInadequate
// when the property, parameter or image effect suite is missing.
void fetchSuites();

}  // namespace Private
}  // namespace OFX
