/*
 * Wraps the host's image effect handle for the two stages of a plug-in: a descriptor that states
 * what the effect supports and defines its clips, and an instance that fetches clips, shows
 * messages and reports progress. Both constructors get their property set and parameter set from
 * the effect suite, so the suites must be fetched beforehand. The descriptor's setters write to
 * the host's property set and keep no local copy. Clip objects are made on first request, owned by
 * a map keyed by name and returned as plain pointers.
 */
#include "lumidrex/ofx/support/ImageEffect.h"

#include "SharedProperties.h"
#include "lumidrex/ofx/api/OpenCLRender.h"
#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/Host.h"

namespace OFX {
namespace {

// Runs inside the constructors' initialiser lists, so a failing status throws there and no
// half-built object remains.
OfxPropertySetHandle property_set_of(OfxImageEffectHandle handle) {
  OfxPropertySetHandle props = nullptr;
  throwSuiteStatusException(Private::imageEffectSuite().getPropertySet(handle, &props));
  return props;
}

OfxParamSetHandle param_set_of(OfxImageEffectHandle handle) {
  OfxParamSetHandle params = nullptr;
  throwSuiteStatusException(Private::imageEffectSuite().getParamSet(handle, &params));
  return params;
}

// Any status other than OK, yes or no counts as failed, including kOfxStatReplyDefault.
MessageReplyEnum reply_of(OfxStatus status) {
  switch (status) {
    case kOfxStatOK: return eMessageReplyOK;
    case kOfxStatReplyYes: return eMessageReplyYes;
    case kOfxStatReplyNo: return eMessageReplyNo;
    default: return eMessageReplyFailed;
  }
}

// The properties set with this hold text rather than an integer, and Host.cpp accepts exactly
// "true" when it reads the host's side of the OpenCL pair.
const char* flag_text(bool value) { return value ? "true" : "false"; }

}  // namespace

ImageEffectDescriptor::ImageEffectDescriptor(OfxImageEffectHandle handle)
    : handle_(handle), props_(property_set_of(handle)) {
  setParamSetHandle(param_set_of(handle));
}

ImageEffectDescriptor::~ImageEffectDescriptor() = default;

// Changes the main label alone; setLabels is the call that also takes the short and long forms.
void ImageEffectDescriptor::setLabel(const std::string& label) { props_.propSetString(kOfxPropLabel, label); }

void ImageEffectDescriptor::setLabels(const std::string& label, const std::string& shortLabel,
                                      const std::string& longLabel) {
  Private::setLabels(props_, label, shortLabel, longLabel);
}

// The four numbers share one property in this order, so 2, 1, 0, 7 is stored as {2, 1, 0, 7}. The
// label is separate text and is not derived from them.
void ImageEffectDescriptor::setVersion(int major, int minor, int micro, int build, const std::string& versionLabel) {
  props_.propSetIntN(kOfxPropVersion, {major, minor, micro, build});
  props_.propSetString(kOfxPropVersionLabel, versionLabel);
}

void ImageEffectDescriptor::setPluginDescription(const std::string& description) {
  props_.propSetString(kOfxPropPluginDescription, description);
}

void ImageEffectDescriptor::setPluginGrouping(const std::string& grouping) {
  props_.propSetString(kOfxImageEffectPluginPropGrouping, grouping);
}

// Adds to the list instead of replacing it, so an effect calls this once per context. Repeats are
// not filtered here.
void ImageEffectDescriptor::addSupportedContext(ContextEnum context) {
  props_.propAppendString(kOfxImageEffectPropSupportedContexts, mapContextEnumToString(context));
}

void ImageEffectDescriptor::addSupportedBitDepth(BitDepthEnum depth) {
  props_.propAppendString(kOfxImageEffectPropSupportedPixelDepths, mapBitDepthEnumToString(depth));
}

void ImageEffectDescriptor::setSingleInstance(bool single) {
  props_.propSetInt(kOfxImageEffectPluginPropSingleInstance, single);
}

void ImageEffectDescriptor::setHostFrameThreading(bool threading) {
  props_.propSetInt(kOfxImageEffectPluginPropHostFrameThreading, threading);
}

void ImageEffectDescriptor::setSupportsMultiResolution(bool multiResolution) {
  props_.propSetInt(kOfxImageEffectPropSupportsMultiResolution, multiResolution);
}

void ImageEffectDescriptor::setSupportsTiles(bool tiles) {
  props_.propSetInt(kOfxImageEffectPropSupportsTiles, tiles);
}

void ImageEffectDescriptor::setTemporalClipAccess(bool access) {
  props_.propSetInt(kOfxImageEffectPropTemporalClipAccess, access);
}

void ImageEffectDescriptor::setRenderTwiceAlways(bool twice) {
  props_.propSetInt(kOfxImageEffectPluginPropFieldRenderTwiceAlways, twice);
}

void ImageEffectDescriptor::setSupportsMultipleClipDepths(bool multiple) {
  props_.propSetInt(kOfxImageEffectPropSupportsMultipleClipDepths, multiple);
}

void ImageEffectDescriptor::setSupportsMultipleClipPARs(bool multiple) {
  props_.propSetInt(kOfxImageEffectPropSupportsMultipleClipPARs, multiple);
}

void ImageEffectDescriptor::setRenderThreadSafety(RenderSafetyEnum safety) {
  props_.propSetString(kOfxImageEffectPluginRenderThreadSafety, mapRenderSafetyEnumToString(safety));
}

// Covers OpenCL buffers; images have their own property below, and setting one leaves the other
// unchanged.
void ImageEffectDescriptor::setSupportsOpenCLBuffersRender(bool supported) {
  props_.propSetString(kOfxImageEffectPropOpenCLRenderSupported, flag_text(supported), 0, false);
}

void ImageEffectDescriptor::setSupportsOpenCLImagesRender(bool supported) {
  props_.propSetString(kOfxImageEffectPropOpenCLSupported, flag_text(supported), 0, false);
}

void ImageEffectDescriptor::setNoSpatialAwareness(bool noSpatialAwareness) {
  props_.propSetString(kOfxImageEffectPropNoSpatialAwareness, flag_text(noSpatialAwareness), 0, false);
}

// Asking again for a name returns the first descriptor without a second clipDefine call. The
// descriptor belongs to clips_, so the pointer is good only as long as this object.
ClipDescriptor* ImageEffectDescriptor::defineClip(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
  OfxPropertySetHandle props = nullptr;
  // Throws before anything is stored, so a clip the host refused leaves no entry behind.
  throwSuiteStatusException(Private::imageEffectSuite().clipDefine(handle_, name.c_str(), &props));
  return clips_.emplace(name, std::make_unique<ClipDescriptor>(name, props)).first->second.get();
}

ImageEffect::ImageEffect(OfxImageEffectHandle handle) : handle_(handle), props_(property_set_of(handle)) {
  setParamSetHandle(param_set_of(handle));
  // The context is read once, here, so it needs props_ to be set up already by the initialiser
  // list.
  context_ = mapContextStringToEnum(props_.propGetString(kOfxImageEffectPropContext));
}

// Closes a progress display that is still open, for example when a render left early through an
// exception.
ImageEffect::~ImageEffect() {
  if (progressStarted_) progressEnd();
}

Clip* ImageEffect::fetchClip(const std::string& name) {
  // Held over the lookup, the host call and the insertion, so two threads asking for the same name
  // get the same Clip.
  std::lock_guard lock(clipsMutex_);
  if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
  OfxImageClipHandle clip = nullptr;
  OfxPropertySetHandle props = nullptr;
  const OfxStatus status = Private::imageEffectSuite().clipGetHandle(handle_, name.c_str(), &clip, &props);
  // An unknown name is an ordinary answer, not an error: the caller gets null and must test for
  // it. Nothing is stored, so the next request asks the host again.
  if (status == kOfxStatErrUnknown) return nullptr;
  if (status != kOfxStatOK) throw Exception::Suite(status, name);
  return clips_.emplace(name, std::make_unique<Clip>(name, clip, props)).first->second.get();
}

MessageReplyEnum ImageEffect::sendMessage(MessageTypeEnum type, const std::string& id, const std::string& message) {
  if (!Private::gMessageSuite) return eMessageReplyFailed;
  // The message goes in as an argument to "%s" because the suite function takes a printf-style
  // format; a text such as "50% done" would otherwise be read as one.
  return reply_of(Private::gMessageSuite->message(handle_, mapMessageTypeEnumToString(type), id.c_str(), "%s",
                                                   message.c_str()));
}

MessageReplyEnum ImageEffect::setPersistentMessage(MessageTypeEnum type, const std::string& id,
                                                   const std::string& message) {
  // Persistent messages exist only from version 2 of the suite, so a version 1 host gets a failed
  // reply even though sendMessage works there.
  if (!Private::gMessageSuiteV2) return eMessageReplyFailed;
  return reply_of(Private::gMessageSuiteV2->setPersistentMessage(handle_, mapMessageTypeEnumToString(type),
                                                                  id.c_str(), "%s", message.c_str()));
}

void ImageEffect::clearPersistentMessage() {
  if (Private::gMessageSuiteV2) Private::gMessageSuiteV2->clearPersistentMessage(handle_);
}

// Tests the pointer directly instead of calling imageEffectSuite(), so without a suite the answer
// is false rather than an exception.
bool ImageEffect::abort() const { return Private::gEffectSuite && Private::gEffectSuite->abort(handle_) != 0; }

void ImageEffect::progressStart(const std::string& message, const std::string& id) {
  if (Private::gProgressSuiteV2) {
    // Recorded as started only when the host says OK; after a refusal, updates and the end call do
    // nothing. Version 1 has no place for the id, which is dropped below.
    progressStarted_ = Private::gProgressSuiteV2->progressStart(handle_, message.c_str(), id.c_str()) == kOfxStatOK;
  } else if (Private::gProgressSuiteV1) {
    progressStarted_ = Private::gProgressSuiteV1->progressStart(handle_, message.c_str()) == kOfxStatOK;
  }
}

// True means carry on. Without a running display there is nobody to cancel, so the answer is true
// as well.
bool ImageEffect::progressUpdate(double fraction) {
  if (!progressStarted_) return true;
  // progressStarted_ can be true only if one of the two suites took the start call, so version 1
  // needs no null test here.
  const OfxStatus status = Private::gProgressSuiteV2 ? Private::gProgressSuiteV2->progressUpdate(handle_, fraction)
                                                     : Private::gProgressSuiteV1->progressUpdate(handle_, fraction);
  // Only an explicit no stops the work; an error status from the host lets it continue.
  return status != kOfxStatReplyNo;
}

void ImageEffect::progressEnd() {
  if (!progressStarted_) return;
  // Cleared before the host call, so a later call, such as the one in the destructor, does not end
  // the display twice.
  progressStarted_ = false;
  if (Private::gProgressSuiteV2)
    Private::gProgressSuiteV2->progressEnd(handle_);
  else
    Private::gProgressSuiteV1->progressEnd(handle_);
}

// The bodies from here down are empty, so an event that reaches one of them is ignored without an
// error.
void ImageEffect::beginSequenceRender(const SequenceRenderArguments&) {}
void ImageEffect::endSequenceRender(const SequenceRenderArguments&) {}
void ImageEffect::changedParam(const InstanceChangedArgs&, const std::string&) {}
void ImageEffect::changedClip(const InstanceChangedArgs&, const std::string&) {}
void ImageEffect::beginChanged(InstanceChangeReason) {}
void ImageEffect::endChanged(InstanceChangeReason) {}
void ImageEffect::purgeCaches() {}
void ImageEffect::syncPrivateData() {}

}  // namespace OFX
