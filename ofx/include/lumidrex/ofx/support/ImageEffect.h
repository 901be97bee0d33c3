#pragma once
// The effect descriptor that the plug-in fills while the host describes it, and the base
// class of every effect instance.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "lumidrex/ofx/api/ImageEffect.h"
#include "lumidrex/ofx/support/Clip.h"
#include "lumidrex/ofx/support/Enums.h"
#include "lumidrex/ofx/support/ParamDescriptors.h"
#include "lumidrex/ofx/support/Params.h"
#include "lumidrex/ofx/support/PropertySet.h"

namespace OFX {

// In-arguments of the render action. The OpenCL queue is the cl_command_queue itself.
struct RenderArguments {
  double time = 0;
  OfxPointD renderScale{1, 1};
  OfxRectI renderWindow{0, 0, 0, 0};
  FieldEnum fieldToRender = eFieldNone;
  bool sequentialRenderStatus = false;
  bool interactiveRenderStatus = false;
  bool renderQualityDraft = false;
  bool isEnabledOpenCLRender = false;
  void* pOpenCLCmdQ = nullptr;
  bool isEnabledCudaRender = false;
  void* pCudaStream = nullptr;
  bool isEnabledMetalRender = false;
  void* pMetalCmdQ = nullptr;
};

// In-arguments of begin and end sequence render.
struct SequenceRenderArguments {
  OfxRangeD frameRange{0, 0};
  double frameStep = 1;
  bool isInteractive = false;
  OfxPointD renderScale{1, 1};
  bool sequentialRenderStatus = false;
  bool interactiveRenderStatus = false;
  bool isEnabledOpenCLRender = false;
  void* pOpenCLCmdQ = nullptr;
};

// In-arguments of the instance-changed action.
struct InstanceChangedArgs {
  InstanceChangeReason reason = eChangeUserEdit;
  double time = 0;
  OfxPointD renderScale{1, 1};
};

class ImageEffectDescriptor : public ParamSetDescriptor {
 public:
  explicit ImageEffectDescriptor(OfxImageEffectHandle handle);
  ~ImageEffectDescriptor() override;

  OfxImageEffectHandle getImageEffectHandle() const { return handle_; }
  PropertySet& getPropertySet() { return props_; }

  void setLabel(const std::string& label);
  void setLabels(const std::string& label, const std::string& shortLabel, const std::string& longLabel);
  // OfxPropVersion = (major, minor, micro, build), OfxPropVersionLabel = versionLabel.
  void setVersion(int major, int minor, int micro, int build, const std::string& versionLabel);
  void setPluginDescription(const std::string& description);
  void setPluginGrouping(const std::string& grouping);
  void addSupportedContext(ContextEnum context);
  void addSupportedBitDepth(BitDepthEnum depth);
  void setSingleInstance(bool single);
  void setHostFrameThreading(bool threading);
  void setSupportsMultiResolution(bool multiResolution);
  void setSupportsTiles(bool tiles);
  void setTemporalClipAccess(bool access);
  void setRenderTwiceAlways(bool twice);
  void setSupportsMultipleClipDepths(bool multiple);
  void setSupportsMultipleClipPARs(bool multiple);
  void setRenderThreadSafety(RenderSafetyEnum safety);
  // The OpenCL strings and the spatial-awareness string; a host that does not know the
  // property is tolerated.
  void setSupportsOpenCLBuffersRender(bool supported);
  void setSupportsOpenCLImagesRender(bool supported);
  void setNoSpatialAwareness(bool noSpatialAwareness);

  // The descriptor of a clip, defined on first use.
  ClipDescriptor* defineClip(const std::string& name);

 private:
  OfxImageEffectHandle handle_;
  PropertySet props_;
  std::map<std::string, std::unique_ptr<ClipDescriptor>> clips_;
};

// Base of every effect instance; the host's actions arrive at the virtual operations.
class ImageEffect : public ParamSet {
 public:
  explicit ImageEffect(OfxImageEffectHandle handle);
  ~ImageEffect() override;

  OfxImageEffectHandle getHandle() const { return handle_; }
  PropertySet& getPropertySet() { return props_; }
  ContextEnum getContext() const { return context_; }

  // The instance's clip of that name, owned by the effect; null when the host has no clip of
  // that name, Exception::Suite for other failures.
  Clip* fetchClip(const std::string& name);

  // The text is passed as the message itself, never used as a format.
  MessageReplyEnum sendMessage(MessageTypeEnum type, const std::string& id, const std::string& message);
  MessageReplyEnum setPersistentMessage(MessageTypeEnum type, const std::string& id, const std::string& message);
  void clearPersistentMessage();
  bool abort() const;

  void progressStart(const std::string& message, const std::string& id = "");
  // False when the user asked to stop.
  bool progressUpdate(double fraction);
  void progressEnd();

  virtual void render(const RenderArguments& args) = 0;
  virtual void beginSequenceRender(const SequenceRenderArguments& args);
  virtual void endSequenceRender(const SequenceRenderArguments& args);
  virtual void changedParam(const InstanceChangedArgs& args, const std::string& paramName);
  virtual void changedClip(const InstanceChangedArgs& args, const std::string& clipName);
  virtual void beginChanged(InstanceChangeReason reason);
  virtual void endChanged(InstanceChangeReason reason);
  virtual void purgeCaches();
  virtual void syncPrivateData();

 private:
  OfxImageEffectHandle handle_;
  PropertySet props_;
  ContextEnum context_;
  std::mutex clipsMutex_;
  std::map<std::string, std::unique_ptr<Clip>> clips_;
  bool progressStarted_ = false;
};

}  // namespace OFX
