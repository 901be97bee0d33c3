/*
 * Implements the host objects that a plug-in holds by handle: effects, their parameter sets and
 * their clips. Constructors register the object in a live registry and destructors take it out, so
 * a handle is looked up there before it is used as a pointer. Descriptors gain parameters and
 * clips through the define calls, and clips also store the frames that renders read.
 */
#include "lumidrex/ofxhost/Effect.h"

#include "Live.h"
#include "Schema.h"
#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/Plugin.h"

namespace lumidrex::ofxhost {
ParamSet::ParamSet(Effect& owner) : owner_(owner) { Live<ParamSet>::add(this); }

ParamSet::~ParamSet() { Live<ParamSet>::remove(this); }

ParamSet* ParamSet::from(OfxParamSetHandle handle) {
  return Live<ParamSet>::find(handle);
}

// Writes out only on success. Names must be unique within the set, whatever the type.
OfxStatus ParamSet::define(const std::string& type, const std::string& name, Param** out) {
  if (!is_supported_param_type(type)) return kOfxStatErrUnsupported;
  if (name.empty()) return kOfxStatErrValue;
  if (params_.find(name)) return kOfxStatErrExists;
  *out = &params_.add(std::make_unique<Param>(owner_, name, type));
  return kOfxStatOK;
}

// The property set's label reads name_, since the name argument has already been moved from.
Clip::Clip(Effect& owner, std::string name)
    : owner_(owner), name_(std::move(name)), props_("clip " + name_) {
  declare_clip_descriptor(props_, name_);
  Live<Clip>::add(this);
}

// Starts from a copy of the descriptor's properties, then declares those that only an instance
// has.
Clip::Clip(Effect& owner, const Clip& descriptor)
    : owner_(owner), name_(descriptor.name_), props_(descriptor.props_) {
  declare_clip_instance(props_);
  Live<Clip>::add(this);
}

Clip::~Clip() { Live<Clip>::remove(this); }

Clip* Clip::from(OfxImageClipHandle handle) {
  return Live<Clip>::find(handle);
}

// Without a time the image becomes the fallback for times that have no frame of their own.
void Clip::set_frame(std::optional<double> time, HostImage image) {
  std::lock_guard lock(mutex_);
  if (time)
    frames_[*time] = std::move(image);
  else
    any_time_ = std::move(image);
}

// Times match exactly: with a frame at 1.0, asking for 1.5 gives the fallback image, or null
// without one. The pointer refers to the clip's own storage, so it must not be used after that
// frame is replaced.
const HostImage* Clip::frame(double time) const {
  std::lock_guard lock(mutex_);
  if (const auto it = frames_.find(time); it != frames_.end()) return &it->second;
  return any_time_ ? &*any_time_ : nullptr;
}

Effect::Effect(EffectKind kind, Plugin& plugin, std::string context, const PropertySet& props)
    : kind_(kind), plugin_(plugin), context_(std::move(context)), props_(props), params_(*this) {
  target_ = plugin.identifier();
  Live<Effect>::add(this);
}

Effect::~Effect() { Live<Effect>::remove(this); }

Effect* Effect::from(const void* handle) {
  return Live<Effect>::find(handle);
}

Host& Effect::host() { return plugin_.host(); }

bool Effect::host_overlay_handles() const { return plugin_.host().options().host_overlay_handles; }

OfxStatus Effect::define_clip(const std::string& name, Clip** out) {
  if (name.empty()) return kOfxStatErrValue;
  if (clips_.find(name)) return kOfxStatErrExists;
  *out = &clips_.add(std::make_unique<Clip>(*this, name));
  return kOfxStatOK;
}

}  // namespace lumidrex::ofxhost
