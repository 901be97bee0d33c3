#include "lumidrex/ofxhost/Effect.h"

#include "Schema.h"
#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/Plugin.h"

namespace lumidrex::ofxhost {
namespace {

constexpr std::uint64_t kLiveSet = 0x4c756d6950536574;     // "LumiPSet"
constexpr std::uint64_t kLiveClip = 0x4c756d69436c6970;    // "LumiClip"
constexpr std::uint64_t kLiveEffect = 0x4c756d6945666678;  // "LumiEffx"

}  // namespace

ParamSet::ParamSet(Effect& owner) : magic_(kLiveSet), owner_(owner) {}

ParamSet::~ParamSet() { magic_ = 0; }

ParamSet* ParamSet::from(OfxParamSetHandle handle) {
  auto* set = reinterpret_cast<ParamSet*>(handle);
  return set && set->magic_ == kLiveSet ? set : nullptr;
}

OfxStatus ParamSet::define(const std::string& type, const std::string& name, Param** out) {
  if (!is_supported_param_type(type)) return kOfxStatErrUnsupported;
  if (name.empty()) return kOfxStatErrValue;
  if (params_.find(name)) return kOfxStatErrExists;
  *out = &params_.add(std::make_unique<Param>(owner_, name, type));
  return kOfxStatOK;
}

Clip::Clip(Effect& owner, std::string name)
    : magic_(kLiveClip), owner_(owner), name_(std::move(name)), props_("clip " + name_) {
  declare_clip_descriptor(props_, name_);
}

Clip::Clip(Effect& owner, const Clip& descriptor)
    : magic_(kLiveClip), owner_(owner), name_(descriptor.name_), props_(descriptor.props_) {
  declare_clip_instance(props_);
}

Clip::~Clip() { magic_ = 0; }

Clip* Clip::from(OfxImageClipHandle handle) {
  auto* clip = reinterpret_cast<Clip*>(handle);
  return clip && clip->magic_ == kLiveClip ? clip : nullptr;
}

void Clip::set_frame(std::optional<double> time, HostImage image) {
  std::lock_guard lock(mutex_);
  if (time)
    frames_[*time] = std::move(image);
  else
    any_time_ = std::move(image);
}

const HostImage* Clip::frame(double time) const {
  std::lock_guard lock(mutex_);
  if (const auto it = frames_.find(time); it != frames_.end()) return &it->second;
  return any_time_ ? &*any_time_ : nullptr;
}

Effect::Effect(EffectKind kind, Plugin& plugin, std::string context, const PropertySet& props)
    : magic_(kLiveEffect), kind_(kind), plugin_(plugin), context_(std::move(context)), props_(props), params_(*this) {
  target_ = plugin.identifier();
}

Effect::~Effect() { magic_ = 0; }

Effect* Effect::from(const void* handle) {
  auto* effect = static_cast<Effect*>(const_cast<void*>(handle));
  return effect && effect->magic_ == kLiveEffect ? effect : nullptr;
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
