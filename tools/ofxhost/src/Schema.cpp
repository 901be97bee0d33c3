/*
 * Declares the properties that the host, effects, clips and images start with, and their first
 * values. Descriptors are declared first and are then open to the plug-in's own values; the
 * instance functions extend a copy of a descriptor, so they add what only an instance has. In the
 * add calls the number after the name is the count of values, with 0 for lists whose length is not
 * fixed. The values of the host set tell a plug-in what it may rely on, so they have to agree with
 * what the rest of the host does.
 */
#include "Schema.h"

#include "lumidrex/ofx/api/Api.h"

namespace lumidrex::ofxhost {
namespace {

// Short and long labels are tied to the label, so a plug-in that sets only kOfxPropLabel changes
// all three. With a label of "Invert" and nothing else set, the short label reads "Invert" too.
void declare_labels(PropertySet& p, const std::string& label) {
  p.add_string(kOfxPropLabel, 1, {label});
  p.add_string(kOfxPropShortLabel, 1, {label});
  p.add_string(kOfxPropLongLabel, 1, {label});
  p.follow(kOfxPropShortLabel, kOfxPropLabel);
  p.follow(kOfxPropLongLabel, kOfxPropLabel);
}

// The render support properties are strings in OpenFX, not integers, so a bool has to become one
// of these two words.
const char* flag(bool value) { return value ? "true" : "false"; }

}  // namespace

// Apart from the name, the labels and the OpenCL buffer flag, the values here are fixed and do not
// depend on the options.
void declare_host(PropertySet& p, const HostOptions& o) {
  p.add_int(kOfxPropAPIVersion, 0, {1, 5});
  p.add_string(kOfxPropType, 1, {kOfxTypeImageEffectHost});
  p.add_string(kOfxPropName, 1, {o.name});
  declare_labels(p, o.label);
  // The count is 0 because a version may have a varying number of parts; the host gives three.
  p.add_int(kOfxPropVersion, 0, {1, 0, 0});
  p.add_string(kOfxPropVersionLabel, 1, {"1.0"});
  p.add_pointer(kOfxPropHostOSHandle);
  p.add_int(kOfxImageEffectHostPropIsBackground, 1, {1});
  p.add_int(kOfxImageEffectPropSupportsOverlays, 1, {0});
  p.add_int(kOfxImageEffectPropSupportsMultiResolution, 1, {1});
  p.add_int(kOfxImageEffectPropSupportsTiles, 1, {1});
  p.add_int(kOfxImageEffectPropTemporalClipAccess, 1, {1});
  p.add_string(kOfxImageEffectPropSupportedComponents, 0,
               {kOfxImageComponentRGBA, kOfxImageComponentRGB, kOfxImageComponentAlpha});
  p.add_string(kOfxImageEffectPropSupportedContexts, 0,
               {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral, kOfxImageEffectContextGenerator});
  // Depths listed here are ones a plug-in may pick for its clips, so make_buffer and to_host_image
  // have to handle each of them.
  p.add_string(kOfxImageEffectPropSupportedPixelDepths, 0,
               {kOfxBitDepthFloat, kOfxBitDepthHalf, kOfxBitDepthShort, kOfxBitDepthByte});
  p.add_int(kOfxImageEffectPropSupportsMultipleClipDepths, 1, {1});
  p.add_int(kOfxImageEffectPropSupportsMultipleClipPARs, 1, {0});
  p.add_int(kOfxImageEffectPropSetableFrameRate, 1, {0});
  p.add_int(kOfxImageEffectPropSetableFielding, 1, {0});
  p.add_int(kOfxImageEffectInstancePropSequentialRender, 1, {2});
  p.add_int(kOfxImageEffectPropRenderQualityDraft, 1, {0});
  p.add_string(kOfxImageEffectHostPropNativeOrigin, 1, {kOfxHostNativeOriginBottomLeft});
  p.add_int(kOfxParamHostPropSupportsCustomInteract, 1, {0});
  p.add_int(kOfxParamHostPropSupportsStringAnimation, 1, {1});
  p.add_int(kOfxParamHostPropSupportsChoiceAnimation, 1, {1});
  p.add_int(kOfxParamHostPropSupportsBooleanAnimation, 1, {1});
  p.add_int(kOfxParamHostPropSupportsCustomAnimation, 1, {0});
  p.add_int(kOfxParamHostPropSupportsStrChoice, 1, {1});
  p.add_int(kOfxParamHostPropSupportsStrChoiceAnimation, 1, {1});
  p.add_int(kOfxParamHostPropSupportsParametricAnimation, 1, {0});
  // In OpenFX a maximum of -1 means that the number of parameters is not limited.
  p.add_int(kOfxParamHostPropMaxParameters, 1, {-1});
  p.add_int(kOfxParamHostPropMaxPages, 1, {-1});
  p.add_int(kOfxParamHostPropPageRowColumnCount, 2, {1, 1});
  p.add_string(kOfxImageEffectPropOpenGLRenderSupported, 1, {"false"});
  p.add_string(kOfxImageEffectPropCPURenderSupported, 1, {"true"});
  // This property covers OpenCL buffers and follows the options. The next one covers OpenCL
  // images, which the host does not offer.
  p.add_string(kOfxImageEffectPropOpenCLRenderSupported, 1, {flag(o.opencl_buffers)});
  p.add_string(kOfxImageEffectPropOpenCLSupported, 1, {"false"});
}

// These are the values that hold when a plug-in says nothing during its describe action. Lists
// that it must fill itself, such as contexts and pixel depths, start empty.
void declare_effect_descriptor(PropertySet& p) {
  p.add_string(kOfxPropType, 1, {kOfxTypeImageEffect});
  declare_labels(p, "");
  // The list starts empty and takes the length that the plug-in writes, for example the four parts
  // 1, 2, 3, 4 of the test plug-in.
  p.add_int(kOfxPropVersion, 0, {});
  p.add_string(kOfxPropVersionLabel, 1, {""});
  p.add_string(kOfxPropPluginDescription, 1, {""});
  p.add_string(kOfxPropIcon, 2, {"", ""});
  // Empty only at declaration: once the plug-in is described, the tests expect the path of its
  // bundle here.
  p.add_string(kOfxPluginPropFilePath, 1, {""});
  p.add_string(kOfxImageEffectPropSupportedContexts, 0, {});
  p.add_string(kOfxImageEffectPropSupportedPixelDepths, 0, {});
  p.add_string(kOfxImageEffectPluginPropGrouping, 1, {""});
  p.add_int(kOfxImageEffectPluginPropSingleInstance, 1, {0});
  p.add_string(kOfxImageEffectPluginRenderThreadSafety, 1, {kOfxImageEffectRenderInstanceSafe});
  p.add_int(kOfxImageEffectPluginPropHostFrameThreading, 1, {1});
  p.add_int(kOfxImageEffectPropSupportsMultiResolution, 1, {1});
  p.add_int(kOfxImageEffectPropSupportsTiles, 1, {1});
  p.add_int(kOfxImageEffectPropTemporalClipAccess, 1, {0});
  p.add_int(kOfxImageEffectPluginPropFieldRenderTwiceAlways, 1, {1});
  p.add_int(kOfxImageEffectPropSupportsMultipleClipDepths, 1, {0});
  p.add_int(kOfxImageEffectPropSupportsMultipleClipPARs, 1, {0});
  p.add_string(kOfxImageEffectPropClipPreferencesSlaveParam, 0, {});
  p.add_pointer(kOfxImageEffectPluginPropOverlayInteractV1);
  p.add_pointer(kOfxImageEffectPluginPropOverlayInteractV2);
  p.add_int(kOfxImageEffectInstancePropSequentialRender, 1, {0});
  // Rendering on the CPU is assumed, while each GPU path starts as "false" and has to be claimed
  // by the plug-in.
  p.add_string(kOfxImageEffectPropOpenGLRenderSupported, 1, {"false"});
  p.add_string(kOfxImageEffectPropCPURenderSupported, 1, {"true"});
  p.add_string(kOfxImageEffectPropNoSpatialAwareness, 1, {"false"});
  p.add_string(kOfxImageEffectPropOpenCLRenderSupported, 1, {"false"});
  p.add_string(kOfxImageEffectPropOpenCLSupported, 1, {"false"});
  p.add_string(kOfxImageEffectPropCudaRenderSupported, 1, {"false"});
  p.add_string(kOfxImageEffectPropCudaStreamSupported, 1, {"false"});
  p.add_string(kOfxImageEffectPropMetalRenderSupported, 1, {"false"});
  // The parameter set's property set is the effect's.
  p.add_string(kOfxPluginPropParamPageOrder, 0, {});
  // Together with the page order above, this belongs to the parameter set, which shares this
  // property set.
  p.add_int(kOfxPropParamSetNeedsSyncing, 1, {0});
}

void declare_effect_instance(PropertySet& p) {
  // The type already exists in the copied descriptor, where it names a descriptor, so it is
  // overwritten with set_string rather than declared again.
  p.set_string(kOfxPropType, kOfxTypeImageEffectInstance);
  p.add_string(kOfxImageEffectPropContext, 1, {""});
  p.add_pointer(kOfxPropInstanceData);
  p.add_pointer(kOfxImageEffectPropPluginHandle);
  p.add_double(kOfxImageEffectPropProjectSize, 2, {1920, 1080});
  p.add_double(kOfxImageEffectPropProjectOffset, 2, {0, 0});
  p.add_double(kOfxImageEffectPropProjectExtent, 2, {1920, 1080});
  p.add_double(kOfxImageEffectPropProjectPixelAspectRatio, 1, {1});
  // The duration of 100 frames at 24 frames per second matches the clip range 0 to 99 in
  // declare_clip_instance, so change them together.
  p.add_double(kOfxImageEffectInstancePropEffectDuration, 1, {100});
  p.add_double(kOfxImageEffectPropFrameRate, 1, {24});
  p.add_int(kOfxPropIsInteractive, 1, {0});
}

// The clip's name doubles as its label until the plug-in sets one.
void declare_clip_descriptor(PropertySet& p, const std::string& name) {
  p.add_string(kOfxPropType, 1, {kOfxTypeClip});
  p.add_string(kOfxPropName, 1, {name});
  declare_labels(p, name);
  // Left empty for the plug-in to list the components that the clip accepts.
  p.add_string(kOfxImageEffectPropSupportedComponents, 0, {});
  p.add_int(kOfxImageEffectPropTemporalClipAccess, 1, {0});
  p.add_int(kOfxImageClipPropOptional, 1, {0});
  p.add_int(kOfxImageClipPropIsMask, 1, {0});
  p.add_string(kOfxImageClipPropFieldExtraction, 1, {kOfxImageFieldDoubled});
  p.add_int(kOfxImageEffectPropSupportsTiles, 1, {1});
}

void declare_clip_instance(PropertySet& p) {
  // Mapped and unmapped formats start equal, as float RGBA, which is also the form of the host's
  // own frames. They can differ once a clip gets another depth or other components.
  p.add_string(kOfxImageEffectPropPixelDepth, 1, {kOfxBitDepthFloat});
  p.add_string(kOfxImageEffectPropComponents, 1, {kOfxImageComponentRGBA});
  p.add_string(kOfxImageClipPropUnmappedPixelDepth, 1, {kOfxBitDepthFloat});
  p.add_string(kOfxImageClipPropUnmappedComponents, 1, {kOfxImageComponentRGBA});
  p.add_string(kOfxImageEffectPropPreMultiplication, 1, {kOfxImagePreMultiplied});
  p.add_double(kOfxImagePropPixelAspectRatio, 1, {1});
  p.add_double(kOfxImageEffectPropFrameRate, 1, {24});
  // Both ends belong to the range, so 0 to 99 is 100 frames.
  p.add_double(kOfxImageEffectPropFrameRange, 2, {0, 99});
  p.add_double(kOfxImageEffectPropUnmappedFrameRate, 1, {24});
  p.add_double(kOfxImageEffectPropUnmappedFrameRange, 2, {0, 99});
  p.add_string(kOfxImageClipPropFieldOrder, 1, {kOfxImageFieldNone});
  p.add_int(kOfxImageClipPropConnected, 1, {1});
  p.add_int(kOfxImageClipPropContinuousSamples, 1, {0});
}

// The data pointer, bounds and row bytes start without a usable image and have to be filled from a
// pixel buffer before the set goes to a plug-in.
void declare_image(PropertySet& p) {
  p.add_string(kOfxPropType, 1, {kOfxTypeImage});
  p.add_pointer(kOfxImagePropData);
  p.add_int(kOfxImagePropBounds, 4, {0, 0, 0, 0});
  p.add_int(kOfxImagePropRegionOfDefinition, 4, {0, 0, 0, 0});
  p.add_int(kOfxImagePropRowBytes, 1, {0});
  p.add_string(kOfxImageEffectPropPixelDepth, 1, {kOfxBitDepthFloat});
  p.add_string(kOfxImageEffectPropComponents, 1, {kOfxImageComponentRGBA});
  p.add_string(kOfxImageEffectPropPreMultiplication, 1, {kOfxImagePreMultiplied});
  p.add_string(kOfxImagePropField, 1, {kOfxImageFieldNone});
  p.add_string(kOfxImagePropUniqueIdentifier, 1, {""});
  // The scale has one factor for x and one for y; 1, 1 is full resolution.
  p.add_double(kOfxImageEffectPropRenderScale, 2, {1, 1});
  p.add_double(kOfxImagePropPixelAspectRatio, 1, {1});
  p.add_pointer(kOfxImageEffectPropOpenCLImage);
}

}  // namespace lumidrex::ofxhost
