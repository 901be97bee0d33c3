// Layout and strings of the C interface against the published numbers (Linux x86-64).

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "lumidrex/ofx/api/Api.h"

// Defined in CApi.c, which shares no header with this file for it, so a change to the signature
// must be made in both places. The C linkage keeps the name unmangled; without it the link would
// fail.
extern "C" std::size_t lumidrex_ofx_c_plugin_record_size(void);

namespace {

// The numbers assume 8-byte pointers. In OfxPlugin, apiVersion sits at 8 after one pointer and
// takes 4 bytes, then 4 bytes of padding bring pluginIdentifier to 16. The two version numbers
// fill 24 to 31, and the two function pointers at 32 and 40 end the record at 48.
TEST(OfxAbi, RecordsHaveThePublishedLayout) {
  EXPECT_EQ(sizeof(OfxPlugin), 48u);
  EXPECT_EQ(offsetof(OfxPlugin, apiVersion), 8u);
  EXPECT_EQ(offsetof(OfxPlugin, pluginIdentifier), 16u);
  EXPECT_EQ(offsetof(OfxPlugin, pluginVersionMajor), 24u);
  EXPECT_EQ(offsetof(OfxPlugin, pluginVersionMinor), 28u);
  EXPECT_EQ(offsetof(OfxPlugin, setHost), 32u);
  EXPECT_EQ(offsetof(OfxPlugin, mainEntry), 40u);
  EXPECT_EQ(sizeof(OfxHost), 16u);
  EXPECT_EQ(offsetof(OfxHost, fetchSuite), 8u);
  EXPECT_EQ(lumidrex_ofx_c_plugin_record_size(), 48u);  // the same from a C compiler

  EXPECT_EQ(sizeof(OfxRectI), 16u);
  EXPECT_EQ(sizeof(OfxRectD), 32u);
  EXPECT_EQ(sizeof(OfxRangeD), 16u);
  EXPECT_EQ(sizeof(OfxPointD), 16u);
  EXPECT_EQ(sizeof(OfxBytes), 16u);
  EXPECT_EQ(sizeof(OfxRGBAColourB), 4u);
  EXPECT_EQ(sizeof(OfxRGBAColourS), 8u);
  EXPECT_EQ(sizeof(OfxRGBAColourF), 16u);
  EXPECT_EQ(sizeof(OfxRGBAColourD), 32u);
  // Three-component colours carry no padding: 3 times 1, 2, 4 and 8 bytes give 3, 6, 12 and 24.
  EXPECT_EQ(sizeof(OfxRGBColourB), 3u);
  EXPECT_EQ(sizeof(OfxRGBColourS), 6u);
  EXPECT_EQ(sizeof(OfxRGBColourF), 12u);
  EXPECT_EQ(sizeof(OfxRGBColourD), 24u);
}

// A suite is a table of 8-byte function pointers, so offset divided by 8 is the slot: propSetInt
// at 24 is slot 3, and 144 bytes are 18 slots. Callers reach a function by its slot, so a member
// inserted or moved would send calls to the wrong function. The checked offsets lie at points
// inside the table, where such a shift shows.
TEST(OfxAbi, SuitesHaveThePublishedSizeAndOrder) {
  EXPECT_EQ(sizeof(OfxPropertySuiteV1), 144u);
  EXPECT_EQ(offsetof(OfxPropertySuiteV1, propSetInt), 24u);
  EXPECT_EQ(offsetof(OfxPropertySuiteV1, propGetPointer), 64u);
  EXPECT_EQ(offsetof(OfxPropertySuiteV1, propReset), 128u);
  EXPECT_EQ(offsetof(OfxPropertySuiteV1, propGetDimension), 136u);
  EXPECT_EQ(sizeof(OfxParameterSuiteV1), 144u);
  EXPECT_EQ(offsetof(OfxParameterSuiteV1, paramGetValue), 32u);
  EXPECT_EQ(offsetof(OfxParameterSuiteV1, paramDeleteAllKeys), 112u);
  EXPECT_EQ(offsetof(OfxParameterSuiteV1, paramEditEnd), 136u);
  EXPECT_EQ(sizeof(OfxImageEffectSuiteV1), 104u);
  EXPECT_EQ(offsetof(OfxImageEffectSuiteV1, clipGetImage), 40u);
  EXPECT_EQ(offsetof(OfxImageEffectSuiteV1, abort), 64u);
  EXPECT_EQ(sizeof(OfxMemorySuiteV1), 16u);
  EXPECT_EQ(sizeof(OfxMultiThreadSuiteV1), 72u);
  EXPECT_EQ(offsetof(OfxMultiThreadSuiteV1, mutexCreate), 32u);
  EXPECT_EQ(offsetof(OfxMultiThreadSuiteV1, mutexTryLock), 64u);
  EXPECT_EQ(sizeof(OfxMessageSuiteV1), 8u);
  EXPECT_EQ(sizeof(OfxMessageSuiteV2), 24u);
  EXPECT_EQ(sizeof(OfxProgressSuiteV1), 24u);
  EXPECT_EQ(sizeof(OfxProgressSuiteV2), 24u);
  EXPECT_EQ(sizeof(OfxOpenCLProgramSuiteV1), 8u);
}

// These values cross the binary boundary between host and plugin, so they are compared with
// literals and not with other constants.
TEST(OfxAbi, CodesAndIrregularStringsAreThePublishedOnes) {
  EXPECT_EQ(kOfxStatErrValue, 11);
  EXPECT_EQ(kOfxStatReplyDefault, 14);
  EXPECT_EQ(kOfxStatUnlicensed, 15);
  EXPECT_EQ(kOfxStatErrImageFormat, 1000);
  EXPECT_EQ(kOfxStatGPUOutOfMemory, 1001);
  EXPECT_EQ(kOfxStatGPURenderFailed, 1002);
  EXPECT_EQ(kOfxImageEffectPluginApiVersion, 1);

  // Both sides are std::string so that EXPECT_EQ compares the text; two const char pointers would
  // be compared by address.
  struct Case {
    std::string constant, published;
  };
  // Many of these strings can't be derived from the constant's name: some keep the leading k, some
  // drop or change a word, and the spelling Persistant is part of the string. Tidying one up would
  // break the match with the other side.
  for (const auto& c : {
           Case{kOfxImageEffectPluginApi, "OfxImageEffectPluginAPI"},
           Case{kOfxActionOpenGLContextDetached, "kOfxActionOpenGLContextDetached"},
           Case{kOfxImageEffectPropSupportsMultipleClipDepths, "OfxImageEffectPropMultipleClipDepths"},
           Case{kOfxImageEffectPropProjectPixelAspectRatio, "OfxImageEffectPropPixelAspectRatio"},
           Case{kOfxParamPropUseHostOverlayHandle, "kOfxParamPropUseHostOverlayHandle"},
           Case{kOfxParamPropCustomInterpCallbackV1, "OfxParamPropCustomCallbackV1"},
           Case{kOfxImagePreMultiplied, "OfxImageAlphaPremultiplied"},
           Case{kOfxImageUnPreMultiplied, "OfxImageAlphaUnPremultiplied"},
           Case{kOfxImageFieldDoubled, "OfxFieldDoubled"},
           Case{kOfxHostNativeOriginBottomLeft, "kOfxImageEffectHostPropNativeOriginBottomLeft"},
           Case{kOfxImageEffectPropOpenCLRenderSupported, "OfxImageEffectPropOpenCLRenderSupported"},
           Case{kOfxImageEffectPropOpenCLSupported, "OfxImageEffectPropOpenCLSupported"},
           Case{kOfxParamPropPersistant, "OfxParamPropPersistant"},
           Case{kOfxParamPropInteractPreferedSize, "OfxParamPropInteractPreferedSize"},
           Case{kOfxParameterSuite, "OfxParameterSuite"},
       }) {
    EXPECT_EQ(c.constant, c.published);
  }
}

}  // namespace
