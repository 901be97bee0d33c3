#include "lumidrex/ofx/plugin/pages/GateWeaveContext.h"

namespace lumidrex::ofx {
namespace {

constexpr char selector_name[] = "gateWeaveProfileSelector";
constexpr char enabled_name[] = "gateWeaveEnabled";

}  // namespace

GateWeaveContext::GateWeaveContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                   std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      presets_(fetch<OFX::StrChoiceParam>(selector_name),
               {"GateWeave::selector: No profile repo found: %s",
                "GateWeave::update_state: No profile found with id: %s"}) {
  enabled_ = fetch<OFX::BooleanParam>(enabled_name);
  keep_size_ = fetch<OFX::BooleanParam>("gateWeaveKeepSize");
  period_ = fetch<OFX::IntParam>("gateWeavePeriod");
  offset_x_ = fetch<OFX::DoubleParam>("gateWeaveOffset_x");
  offset_y_ = fetch<OFX::DoubleParam>("gateWeaveOffset_y");
  rotate_ = fetch<OFX::DoubleParam>("gateWeaveRotate");
  impact_ = fetch<OFX::DoubleParam>("gateWeaveImpact");
  custom_params_ = present({keep_size_, period_, offset_x_, offset_y_, rotate_});
  if (const auto* preset = presets_.fill()) put_preset(preset->profile, PresetTarget::defaults);
  presets_.update_visibility(custom_params_);
}

GateWeaveContext::~GateWeaveContext() = default;

void GateWeaveContext::describe(OFX::ImageEffectDescriptor& desc) {
  const states::GateWeave& w = default_state().gate_weave;
  auto* page = define_page(desc, "gateWeave", "Gate Weave", "Gate Weave", "Gate Weave", "Gate Weave");
  define_string_choice(desc, selector_name, "Profile", "Choose Gate Weave profile", page, nullptr);
  define_int_slider(desc, "gateWeavePeriod", "Period", "Gate Weave Duration In Frames", page, nullptr, w.period, 1,
                    120, true);
  define_range_slider(desc, "gateWeaveOffset_x", "Translation X", "Horizontal translation Gate Weave Impact", page,
                      w.translate_curve_x.impact, 1.f);
  define_range_slider(desc, "gateWeaveOffset_y", "Translation Y", "Vertical translation Gate Weave Impact", page,
                      w.translate_curve_y.impact, 1.f);
  define_range_slider(desc, "gateWeaveRotate", "Rotation", "Rotation Gate Weave Impact", page, w.rotate.impact, 1.f);
  define_range_slider(desc, "gateWeaveImpact", "Impact", "Total Impact Gate Weave", page, w.impact, 1.f);
  define_switch(desc, "gateWeaveKeepSize", "Auto Zoom", "Zoom and Keep Source Size", "Zoom and Keep Source Size",
                w.auto_zoom, page);
  define_switch(desc, enabled_name, "Enabled", "Enabled", "Enabled", enabled_default(0x8000, w.enabled), page);
}

void GateWeaveContext::put_preset(const states::GateWeave& preset, PresetTarget target) {
  put(keep_size_, preset.auto_zoom, target);
  put(period_, preset.period, target);
  put(offset_x_, preset.translate_curve_x.impact.value, target);
  put(offset_y_, preset.translate_curve_y.impact.value, target);
  put(rotate_, preset.rotate.impact.value, target);
  put(impact_, preset.impact.value, target);
}

State GateWeaveContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.follow_user_edit(name, custom_params_, [&](const auto& preset) { put_preset(preset, PresetTarget::values); });
  return state;
}

State GateWeaveContext::update_state(State state, double time) {
  states::GateWeave& w = state.gate_weave;
  const PresetUse use = presets_.apply(state);
  if (use == PresetUse::custom) {
    w.auto_zoom = keep_size_ && keep_size_->getValue();
    read_at(period_, time, w.period);
    read_at(offset_x_, time, w.translate_curve_x.impact);
    read_at(offset_y_, time, w.translate_curve_y.impact);
    read_at(rotate_, time, w.rotate.impact);
  }
  if (use != PresetUse::failed) read_at(impact_, time, w.impact);
  w.enabled = enabled_ && enabled_->getValue();
  return state;
}

State GateWeaveContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.gate_weave.enabled = false;
  return state;
}

}  // namespace lumidrex::ofx
