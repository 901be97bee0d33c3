#pragma once
// Host-side image effects: the plug-in's descriptor, one descriptor per context and each
// instance, with their parameter sets and clips. The handles the plug-in receives point at
// these objects.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lumidrex/ofx/api/ImageEffect.h"
#include "lumidrex/ofxhost/Image.h"
#include "lumidrex/ofxhost/Param.h"
#include "lumidrex/ofxhost/PropertySet.h"

namespace lumidrex::ofxhost {

class Host;
class Plugin;
class Instance;
class Effect;

// Objects kept in the order they were added and found by name.
template <class T>
class NamedList {
 public:
  T* find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& item : items_)
      if (item->name() == name) return item.get();
    return nullptr;
  }
  std::vector<T*> all() const {
    std::lock_guard lock(mutex_);
    std::vector<T*> out;
    for (const auto& item : items_) out.push_back(item.get());
    return out;
  }
  T& add(std::unique_ptr<T> item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
    return *items_.back();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<T>> items_;
};

class ParamSet {
 public:
  explicit ParamSet(Effect& owner);
  ~ParamSet();
  static ParamSet* from(OfxParamSetHandle handle);
  OfxParamSetHandle handle() { return reinterpret_cast<OfxParamSetHandle>(this); }
  Effect& owner() { return owner_; }

  // kOfxStatErrExists for a name in use, kOfxStatErrUnsupported for an unknown type.
  OfxStatus define(const std::string& type, const std::string& name, Param** out);
  void add(std::unique_ptr<Param> param) { params_.add(std::move(param)); }
  Param* find(const std::string& name) const { return params_.find(name); }
  // In the order of definition.
  std::vector<Param*> all() const { return params_.all(); }

 private:
  Effect& owner_;
  NamedList<Param> params_;
};

class Clip {
 public:
  Clip(Effect& owner, std::string name);          // a descriptor
  Clip(Effect& owner, const Clip& descriptor);    // an instance
  ~Clip();
  static Clip* from(OfxImageClipHandle handle);
  OfxImageClipHandle handle() { return reinterpret_cast<OfxImageClipHandle>(this); }
  Effect& owner() { return owner_; }
  const std::string& name() const { return name_; }
  PropertySet& props() { return props_; }
  bool is_output() const { return name_ == kOfxImageEffectOutputClipName; }

  // Frames of an input clip: one per time, or one for every time (no time given).
  void set_frame(std::optional<double> time, HostImage image);
  // The frame at that time, else the frame for every time, else null.
  const HostImage* frame(double time) const;

 private:
  Effect& owner_;
  std::string name_;
  PropertySet props_;
  mutable std::mutex mutex_;
  std::map<double, HostImage> frames_;
  std::optional<HostImage> any_time_;
};

enum class EffectKind { descriptor, context_descriptor, instance };

class Effect {
 public:
  Effect(EffectKind kind, Plugin& plugin, std::string context, const PropertySet& props);
  ~Effect();
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  static Effect* from(const void* handle);
  OfxImageEffectHandle handle() { return reinterpret_cast<OfxImageEffectHandle>(this); }

  EffectKind kind() const { return kind_; }
  Plugin& plugin() { return plugin_; }
  Host& host();
  const std::string& context() const { return context_; }
  PropertySet& props() { return props_; }
  ParamSet& params() { return params_; }
  bool host_overlay_handles() const;

  OfxStatus define_clip(const std::string& name, Clip** out);
  void add_clip(std::unique_ptr<Clip> clip) { clips_.add(std::move(clip)); }
  Clip* clip(const std::string& name) const { return clips_.find(name); }
  std::vector<Clip*> clips() const { return clips_.all(); }

  // Set for instances only.
  Instance* instance() const { return instance_; }
  void set_instance(Instance* instance) { instance_ = instance; }
  // For records: "<plug-in id>" or "<plug-in id> instance <n>".
  const std::string& target() const { return target_; }
  void set_target(std::string target) { target_ = std::move(target); }

 private:
  EffectKind kind_;
  Plugin& plugin_;
  std::string context_;
  PropertySet props_;
  ParamSet params_;
  NamedList<Clip> clips_;
  Instance* instance_ = nullptr;
  std::string target_;
};

}  // namespace lumidrex::ofxhost
