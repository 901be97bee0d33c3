/*
 * Drives one plug-in instance: stores parameter values, tells the plug-in what changed, and owns
 * the image property sets handed to it. Setters only store; changed, clip_changed, user_edit and
 * time_changed go through notify, which wraps each change in begin and end actions. While notify
 * runs, change_depth_ is above zero, and note_plugin_edit uses that to decide whether an edit made
 * by the plug-in is reported at once, queued or dropped.
 */
#include "lumidrex/ofxhost/Instance.h"

#include <stdexcept>

#include "Render.h"
#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/OpenCLContext.h"
#include "lumidrex/ofxhost/Plugin.h"

namespace lumidrex::ofxhost {
namespace {

constexpr int kMaxEditRounds = 16;
constexpr int kMaxNesting = 8;

// A plug-in answers kOfxStatReplyDefault for an action it does not handle, so that counts as
// success too.
bool ok(OfxStatus status) { return status == kOfxStatOK || status == kOfxStatReplyDefault; }

}  // namespace

ParamValue number(double value) { return ParamValue{{value, 0}, {}}; }
ParamValue point(double x, double y) { return ParamValue{{x, y}, {}}; }
ParamValue text(std::string value) { return ParamValue{{0, 0}, std::move(value)}; }
ParamValue flag(bool value) { return number(value ? 1 : 0); }

const char* change_reason_text(ChangeReason reason) {
  switch (reason) {
    case ChangeReason::user_edited: return kOfxChangeUserEdited;
    case ChangeReason::plugin_edited: return kOfxChangePluginEdited;
    case ChangeReason::time: return kOfxChangeTime;
  }
  // Reached only by a value outside the enum; leaving out a default case lets the compiler warn
  // about a new enumerator.
  return kOfxChangeUserEdited;
}

Instance::Instance(Plugin& plugin, int serial, std::unique_ptr<Effect> effect)
    : plugin_(plugin), serial_(serial), effect_(std::move(effect)) {
  effect_->set_instance(this);
}

Instance::~Instance() {
  // Must come before the destroy action, so that parameters the plug-in sets while being destroyed
  // cause no further notifications.
  accept_edits_ = false;
  // An instance whose creation failed gets no destroy action. Images are cleared afterwards, so
  // those the plug-in still holds stay valid during the call.
  if (ok(create_status_)) plugin_.call(kOfxActionDestroyInstance, effect_.get());
  std::lock_guard lock(images_mutex_);
  images_.clear();
}

bool Instance::has_param(const std::string& name) const { return effect_->params().find(name) != nullptr; }

Param& Instance::param(const std::string& name) const {
  if (Param* p = effect_->params().find(name)) return *p;
  throw std::out_of_range("no parameter " + name);
}

ParamValue Instance::value(const std::string& name) const { return param(name).value_at(time_); }

ParamValue Instance::value_at(const std::string& name, double time) const { return param(name).value_at(time); }

// Uses the instance's current time: an animated parameter gets a key at time_, others change their
// static value.
void Instance::set(const std::string& name, const ParamValue& value) { param(name).set_current(time_, value); }

void Instance::set_key(const std::string& name, double time, const ParamValue& value) {
  param(name).set_key(time, value);
}

OfxStatus Instance::notify(const char* type, const std::string& name, ChangeReason reason, double time) {
  const std::string why = change_reason_text(reason);
  PropertySet reason_args("instance changed reason");
  reason_args.add_string(kOfxPropChangeReason, 1, {why});
  PropertySet args("instance changed arguments");
  args.add_string(kOfxPropType, 1, {type});
  args.add_string(kOfxPropName, 1, {name});
  args.add_string(kOfxPropChangeReason, 1, {why});
  args.add_double(kOfxPropTime, 1, {time});
  args.add_double(kOfxImageEffectPropRenderScale, 2, {1, 1});

  ++change_depth_;
  const std::string detail = name + " " + why;
  // All three actions are sent even if begin fails, which keeps begin and end paired.
  const OfxStatus begin = plugin_.call(kOfxActionBeginInstanceChanged, effect_.get(), &reason_args, nullptr, why);
  OfxStatus status = plugin_.call(kOfxActionInstanceChanged, effect_.get(), &args, nullptr, detail);
  const OfxStatus end = plugin_.call(kOfxActionEndInstanceChanged, effect_.get(), &reason_args, nullptr, why);
  --change_depth_;
  // A failed begin wins over the other results, and a failed end shows only when nothing before it
  // failed.
  if (!ok(begin)) status = begin;
  if (ok(status) && !ok(end)) status = end;
  // Only the outermost change flushes, after its end action, so queued edits are reported outside
  // the change that caused them.
  if (change_depth_ == 0 && plugin_.host().options().plugin_edits == PluginEdits::deferred) flush_plugin_edits();
  return status;
}

OfxStatus Instance::changed(const std::string& param, ChangeReason reason, std::optional<double> time) {
  return notify(kOfxTypeParameter, param, reason, time.value_or(time_));
}

OfxStatus Instance::clip_changed(const std::string& clip, ChangeReason reason, std::optional<double> time) {
  return notify(kOfxTypeClip, clip, reason, time.value_or(time_));
}

OfxStatus Instance::user_edit(const std::string& name, const ParamValue& value) {
  set(name, value);
  // The value is stored first, so the plug-in reads the new one while handling the change.
  return changed(name, ChangeReason::user_edited);
}

OfxStatus Instance::time_changed(double time) {
  // Set before the notifications so that reads through value() already use the new time.
  time_ = time;
  OfxStatus status = kOfxStatOK;
  for (auto* p : effect_->params().all()) {
    // Without keys a parameter has the same value at every time, so there is nothing to report.
    if (p->key_times().empty()) continue;
    const OfxStatus s = changed(p->name(), ChangeReason::time, time);
    // Keeps the first failure, yet the remaining animated parameters are still notified.
    if (ok(status)) status = s;
  }
  return status;
}

void Instance::note_plugin_edit(const std::string& name) {
  if (!accept_edits_) return;
  const auto mode = plugin_.host().options().plugin_edits;
  // At depth zero no change action is running, so the edit is not reported.
  if (mode == PluginEdits::ignore || change_depth_ == 0) return;
  if (mode == PluginEdits::nested) {
    // Each nested notification raises the depth by one. A user edit runs at depth 1, the plug-in's
    // reply to it at depth 2, and edits made at depth 8 are no longer reported, which ends endless
    // mutual updates.
    if (change_depth_ < kMaxNesting) changed(name, ChangeReason::plugin_edited);
    return;
  }
  std::lock_guard lock(edits_mutex_);
  pending_edits_.push_back(name);
}

void Instance::flush_plugin_edits() {
  // Handling one edit may queue others, which the next round picks up. The limit stops two
  // parameters that keep changing each other; what is left after the last round stays queued for
  // the next flush.
  for (int round = 0; round < kMaxEditRounds; ++round) {
    std::vector<std::string> edits;
    {
      std::lock_guard lock(edits_mutex_);
      // Swapping the list out frees the lock before the plug-in is called, since its edits take
      // the same lock in note_plugin_edit.
      edits.swap(pending_edits_);
    }
    if (edits.empty()) return;
    for (const auto& name : edits) {
      ++change_depth_;  // keeps the nested flush from starting
      notify(kOfxTypeParameter, name, ChangeReason::plugin_edited, time_);
      --change_depth_;
    }
  }
}

Clip& Instance::clip(const std::string& name) const {
  if (Clip* c = effect_->clip(name)) return *c;
  throw std::out_of_range("no clip " + name);
}

void Instance::set_input(const HostImage& image, std::optional<double> time, const std::string& name) {
  clip(name).set_frame(time, image);
}

void Instance::set_clip_format(const std::string& name, const std::string& depth, const std::string& components) {
  auto& props = clip(name).props();
  // Mapped and unmapped values are set alike, so the clip reports no conversion between its source
  // and what the plug-in gets.
  props.set_string(kOfxImageEffectPropPixelDepth, depth);
  props.set_string(kOfxImageClipPropUnmappedPixelDepth, depth);
  props.set_string(kOfxImageEffectPropComponents, components);
  props.set_string(kOfxImageClipPropUnmappedComponents, components);
}

int Instance::live_images() const {
  std::lock_guard lock(images_mutex_);
  return static_cast<int>(images_.size());
}

PropertySet* Instance::adopt_image(std::unique_ptr<PropertySet> image) {
  std::lock_guard lock(images_mutex_);
  images_.push_back(std::move(image));
  // The list holds owning pointers, so the returned address survives growth of the vector and
  // stays valid until release_image or the destructor.
  return images_.back().get();
}

bool Instance::release_image(PropertySet* image) {
  std::lock_guard lock(images_mutex_);
  for (auto it = images_.begin(); it != images_.end(); ++it) {
    // Compares addresses only; a pointer that is not in the list is never dereferenced and yields
    // false.
    if (it->get() != image) continue;
    images_.erase(it);
    return true;
  }
  return false;
}

}  // namespace lumidrex::ofxhost
