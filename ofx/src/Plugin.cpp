/*
 * Host calls enter mainEntry as an action name, and dispatch routes them either to the
 * PluginFactory or to the ImageEffect whose address is kept in the effect's instance data
 * property. Loading has to come first because it fetches the suites the later actions use. For
 * instance actions, the incoming property set is turned into plain argument structs before the
 * effect is called. Exceptions must not cross the C interface, so mainEntry logs them and returns
 * a matching status.
 */
#include "lumidrex/ofx/support/Plugin.h"

#include <cstring>
#include <new>

#include "lumidrex/ofx/api/OpenCLRender.h"
#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/Host.h"
#include "lumidrex/ofx/support/Log.h"

namespace OFX {

PluginFactory::~PluginFactory() = default;

namespace Private {
namespace {

// The entry point receives the handle as a pointer to const, while the suite functions take a
// mutable handle, so constness is removed here in one place.
OfxImageEffectHandle effect_of(const void* handle) {
  return static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
}

PropertySet effect_properties(OfxImageEffectHandle effect) {
  OfxPropertySetHandle props = nullptr;
  throwSuiteStatusException(gEffectSuite->getPropertySet(effect, &props));
  return PropertySet(props);
}

// Gives back the pointer dispatch stored on creation. It was stored from an ImageEffect*, so it
// must be cast back to exactly that type. A missing property yields null, which dispatch answers
// with a bad handle status.
ImageEffect* instance_of(OfxImageEffectHandle effect) {
  return static_cast<ImageEffect*>(effect_properties(effect).propGetPointer(kOfxPropInstanceData, 0, false));
}

// A component the host does not supply reads as 0, not 1.
OfxPointD render_scale(const PropertySet& in) {
  return {in.propGetDouble(kOfxImageEffectPropRenderScale, 0, false),
          in.propGetDouble(kOfxImageEffectPropRenderScale, 1, false)};
}

RenderArguments render_arguments(const PropertySet& in) {
  RenderArguments a;
  a.time = in.propGetDouble(kOfxPropTime);
  a.renderScale = render_scale(in);
  const auto window = in.propGetIntN(kOfxImageEffectPropRenderWindow);
  // The rectangle is filled only from exactly four integers; with another count it keeps the
  // struct's initial value.
  if (window.size() == 4) a.renderWindow = {window[0], window[1], window[2], window[3]};
  a.fieldToRender = mapFieldStringToEnum(in.propGetString(kOfxImageEffectPropFieldToRender, 0, false));
  a.sequentialRenderStatus = in.propGetInt(kOfxImageEffectPropSequentialRenderStatus, 0, false) != 0;
  a.interactiveRenderStatus = in.propGetInt(kOfxImageEffectPropInteractiveRenderStatus, 0, false) != 0;
  a.renderQualityDraft = in.propGetInt(kOfxImageEffectPropRenderQualityDraft, 0, false) != 0;
  a.isEnabledOpenCLRender = in.propGetInt(kOfxImageEffectPropOpenCLEnabled, 0, false) != 0;
  // A queue or stream pointer is read only if the host has enabled that kind of rendering.
  // Otherwise the field keeps its initial value, so the enabled flag should be tested before the
  // pointer is used.
  if (a.isEnabledOpenCLRender) a.pOpenCLCmdQ = in.propGetPointer(kOfxImageEffectPropOpenCLCommandQueue, 0, false);
  a.isEnabledCudaRender = in.propGetInt(kOfxImageEffectPropCudaEnabled, 0, false) != 0;
  if (a.isEnabledCudaRender) a.pCudaStream = in.propGetPointer(kOfxImageEffectPropCudaStream, 0, false);
  a.isEnabledMetalRender = in.propGetInt(kOfxImageEffectPropMetalEnabled, 0, false) != 0;
  if (a.isEnabledMetalRender) a.pMetalCmdQ = in.propGetPointer(kOfxImageEffectPropMetalCommandQueue, 0, false);
  return a;
}

// Serves both the begin and the end of a sequence. Apart from the tests on the strings, fields the
// host omits fall back to zero or false, because these reads do not throw.
SequenceRenderArguments sequence_arguments(const PropertySet& in) {
  SequenceRenderArguments a;
  a.frameRange = {in.propGetDouble(kOfxImageEffectPropFrameRange, 0, false),
                  in.propGetDouble(kOfxImageEffectPropFrameRange, 1, false)};
  a.frameStep = in.propGetDouble(kOfxImageEffectPropFrameStep, 0, false);
  a.isInteractive = in.propGetInt(kOfxPropIsInteractive, 0, false) != 0;
  a.renderScale = render_scale(in);
  a.sequentialRenderStatus = in.propGetInt(kOfxImageEffectPropSequentialRenderStatus, 0, false) != 0;
  a.interactiveRenderStatus = in.propGetInt(kOfxImageEffectPropInteractiveRenderStatus, 0, false) != 0;
  a.isEnabledOpenCLRender = in.propGetInt(kOfxImageEffectPropOpenCLEnabled, 0, false) != 0;
  if (a.isEnabledOpenCLRender) a.pOpenCLCmdQ = in.propGetPointer(kOfxImageEffectPropOpenCLCommandQueue, 0, false);
  return a;
}

InstanceChangeReason change_reason(const PropertySet& in) {
  return mapInstanceChangeReasonStringToEnum(in.propGetString(kOfxPropChangeReason));
}

// Runs an action on an existing effect. An unrecognised action returns kOfxStatReplyDefault, which
// tells the host to apply its default behaviour and is not an error.
OfxStatus instance_action(const std::string& action, ImageEffect& effect, const PropertySet& in) {
  if (action == kOfxImageEffectActionRender) {
    effect.render(render_arguments(in));
  } else if (action == kOfxImageEffectActionBeginSequenceRender) {
    effect.beginSequenceRender(sequence_arguments(in));
  } else if (action == kOfxImageEffectActionEndSequenceRender) {
    effect.endSequenceRender(sequence_arguments(in));
  } else if (action == kOfxActionInstanceChanged) {
    const InstanceChangedArgs args{change_reason(in), in.propGetDouble(kOfxPropTime), render_scale(in)};
    const auto name = in.propGetString(kOfxPropName);
    // Clips and parameters share this action, and the type property tells them apart. Whatever is
    // not a clip is treated as a parameter.
    if (in.propGetString(kOfxPropType) == kOfxTypeClip)
      effect.changedClip(args, name);
    else
      effect.changedParam(args, name);
  } else if (action == kOfxActionBeginInstanceChanged) {
    effect.beginChanged(change_reason(in));
  } else if (action == kOfxActionEndInstanceChanged) {
    effect.endChanged(change_reason(in));
  } else if (action == kOfxActionPurgeCaches) {
    effect.purgeCaches();
  } else if (action == kOfxActionSyncPrivateData) {
    effect.syncPrivateData();
  } else {
    return kOfxStatReplyDefault;
  }
  return kOfxStatOK;
}

OfxStatus dispatch(const std::string& action, const void* handle, OfxPropertySetHandle inArgs,
                   PluginFactory& factory) {
  // Load is handled before the gEffectSuite test because fetching the suites is its own task. The
  // factory's load runs after that, so it can already use them.
  if (action == kOfxActionLoad) {
    fetchSuites();
    factory.load();
    return kOfxStatOK;
  }
  if (action == kOfxActionUnload) {
    factory.unload();
    return kOfxStatOK;
  }
  // Without the effect suite the remaining actions cannot reach an effect's properties, so they
  // stop here instead of calling through a null pointer.
  if (!gEffectSuite) return kOfxStatErrBadHandle;
  const auto effect = effect_of(handle);
  if (action == kOfxActionDescribe) {
    // The descriptor lives on the stack for this call only, so the factory must not keep a
    // reference to it.
    ImageEffectDescriptor desc(effect);
    factory.describe(desc);
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionDescribeInContext) {
    // Here the context comes from the action's arguments, whereas creating an instance reads it
    // from the effect's own properties.
    const auto context = mapContextStringToEnum(PropertySet(inArgs).propGetString(kOfxImageEffectPropContext));
    ImageEffectDescriptor desc(effect);
    factory.describeInContext(desc, context);
    return kOfxStatOK;
  }
  auto props = effect_properties(effect);
  if (action == kOfxActionCreateInstance) {
    const auto context = mapContextStringToEnum(props.propGetString(kOfxImageEffectPropContext));
    // The new instance belongs to this function until its address is stored in the host's property
    // set. If storing fails, no later action could find it, so it is deleted before the exception
    // goes on to mainEntry.
    ImageEffect* instance = factory.createInstance(effect, context);
    try {
      props.propSetPointer(kOfxPropInstanceData, instance);
    } catch (...) {
      delete instance;
      throw;
    }
    return kOfxStatOK;
  }
  ImageEffect* instance = instance_of(effect);
  if (!instance) return kOfxStatErrBadHandle;
  if (action == kOfxActionDestroyInstance) {
    // The stored address is cleared before the object is deleted, so that the property does not
    // keep pointing at freed memory. The false argument lets destruction continue even if the host
    // refuses the write.
    props.propSetPointer(kOfxPropInstanceData, nullptr, 0, false);
    delete instance;
    return kOfxStatOK;
  }
  return instance_action(action, *instance, PropertySet(inArgs));
}

}  // namespace

OfxStatus mainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle,
                    PluginFactory& factory) {
  // dispatch takes the action as a std::string, which cannot be built from null.
  if (!action) return kOfxStatErrBadHandle;
  try {
    return dispatch(action, handle, inArgs, factory);
  } catch (const Exception::Suite& e) {
    Log::error(true, "%s: %s failed with %s", factory.getID().c_str(), action, e.what());
    // The host gets back the status carried by the exception, not a general failure code.
    return e.status();
  } catch (const Exception::PropertyUnknownToHost& e) {
    Log::error(true, "%s: %s: the host does not know %s", factory.getID().c_str(), action, e.what());
    return kOfxStatErrUnknown;
  } catch (const Exception::TypeRequest& e) {
    // ParamSet::fetch raises this when a parameter is requested with the wrong type.
    Log::error(true, "%s: %s: %s", factory.getID().c_str(), action, e.what());
    return kOfxStatErrUnsupported;
  } catch (const Exception::HostInadequate& e) {
    Log::error(true, "%s: %s: the host lacks %s", factory.getID().c_str(), action, e.what());
    return kOfxStatErrMissingHostFeature;
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this clause must stay ahead of the general
    // one or memory failures would be reported as kOfxStatFailed.
    Log::error(true, "%s: %s: out of memory", factory.getID().c_str(), action);
    return kOfxStatErrMemory;
  } catch (const std::exception& e) {
    Log::error(true, "%s: %s: %s", factory.getID().c_str(), action, e.what());
    return kOfxStatFailed;
  } catch (...) {
    // Catches thrown objects that do not derive from std::exception, which carry no message to
    // log.
    Log::error(true, "%s: %s: unknown failure", factory.getID().c_str(), action);
    return kOfxStatFailed;
  }
}

}  // namespace Private
}  // namespace OFX
