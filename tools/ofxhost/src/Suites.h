#pragma once
// The suite records of the host.

#include "lumidrex/ofx/api/Api.h"

namespace lumidrex::ofxhost {

extern const OfxPropertySuiteV1 kPropertySuite;
extern const OfxParameterSuiteV1 kParameterSuite;
extern const OfxImageEffectSuiteV1 kImageEffectSuite;
extern const OfxMemorySuiteV1 kMemorySuite;
extern const OfxMultiThreadSuiteV1 kMultiThreadSuite;
extern const OfxMessageSuiteV2 kMessageSuite;  // also served as version 1
extern const OfxProgressSuiteV1 kProgressSuiteV1;
extern const OfxProgressSuiteV2 kProgressSuiteV2;

}  // namespace lumidrex::ofxhost
