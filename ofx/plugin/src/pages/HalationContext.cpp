#include "lumidrex/ofx/plugin/pages/HalationContext.h"

namespace lumidrex::ofx {
namespace {

constexpr char selector_name[] = "halationProfileSelector";
constexpr char limiter_name[] = "halationExposureThresholdLow";
constexpr char gain_name[] = "halationExposureThresholdHigh";
constexpr char enabled_name[] = "halationEnabled";

}  // namespace

HalationContext::HalationContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                 std::shared_ptr<platform::User> user, OFX::ImageEffect* instance,
                                 bool hide_blue_compensation)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      hide_blue_compensation_(hide_blue_compensation),
      presets_(fetch<OFX::StrChoiceParam>(selector_name),
               {"Halation::update_selectors: No profile repo found: %s",
                "Halation::update_state: No profile found with id: %s"}) {
  source_limiter_ = fetch<OFX::DoubleParam>(limiter_name);
  background_gain_ = fetch<OFX::DoubleParam>(gain_name);
  local_diffusion_ = fetch<OFX::DoubleParam>("halationDiffusion");
  amplify_ = fetch<OFX::DoubleParam>("halationPower");
  hue_ = fetch<OFX::DoubleParam>("halationHue");
  smoothness_ = fetch<OFX::DoubleParam>("halationEdgeBlending");
  global_diffusion_ = fetch<OFX::DoubleParam>("halationSaveLights");
  impact_ = fetch<OFX::DoubleParam>("halationOpacity");
  if (!hide_blue_compensation_) blue_compensation_ = fetch<OFX::DoubleParam>("halationDefringe");
  mask_mode_ = fetch<OFX::BooleanParam>("halationMaskMode");
  enabled_ = fetch<OFX::BooleanParam>(enabled_name);
  preset_params_ = present({source_limiter_, background_gain_, local_diffusion_, hue_, smoothness_,
                            global_diffusion_, impact_, blue_compensation_});
  if (const auto* preset = presets_.fill()) put_preset(preset->profile, PresetTarget::defaults);
  if (enabled_ && mask_mode_) mask_mode_->setEnabled(enabled_->getValue());
  presets_.update_visibility(preset_params_);
}

HalationContext::~HalationContext() = default;

void HalationContext::describe(OFX::ImageEffectDescriptor& desc) {
  const states::Halation& h = default_state().halation_options;
  auto* page = define_page(desc, "halationGroup", "Halation", "Halation", "Halation",
                           "Processing Halation From Red Wave Components");
  define_string_choice(desc, selector_name, "Profile", "Choose Halation Profile", page, nullptr);
  define_range_slider(desc, limiter_name, "Source Limiter", "Set Source Brightness Limiter", page, h.exposure.low,
                      1.f);
  define_range_slider(desc, gain_name, "Background Gain", "Set Background Gain Level", page, h.exposure.high, 1.f);
  define_range_slider(desc, "halationEdgeBlending", "Smoothness", "Set Halation Smoothness", page, h.smoothness,
                      1.f);
  define_range_slider(desc, "halationDiffusion", "Local Diffusion", "Apply Local Halation Diffusion", page,
                      h.local_diffusion, 1.f);
  define_range_slider(desc, "halationSaveLights", "Global Diffusion", "Apply Global Halation and Scattering", page,
                      h.global_diffusion, 1.f);
  define_range_slider(desc, "halationPower", "Amplify", "Apply Halation Amplify", page, h.power, 1.f);
  define_range_slider(desc, "halationHue", "Hue", "Apply Halation Hue", page, h.hue, 1.f);
  const RangeValue& blue = h.blue_compensation;
  auto* defringe = define_double_slider(desc, "halationDefringe", "Blue Comp.", "Set Blue Compensation under Halation",
                                        page, nullptr, hide_blue_compensation_ ? 0.0 : blue.value, blue.min, blue.max,
                                        1.f, true);
  defringe->setIsSecret(hide_blue_compensation_);
  define_range_slider(desc, "halationOpacity", "Impact", "Apply Halation Impact", page, h.opacity, 1.f);
  define_switch(desc, "halationMaskMode", "Mask Mode", "Mask Mode", "Mask Mode", h.mask_view.mode, page);
  define_switch(desc, enabled_name, "Enabled", "Enabled", "Enabled", enabled_default(0x200, h.enabled), page);
}

void HalationContext::put_preset(const states::Halation& preset, PresetTarget target) {
  put(source_limiter_, preset.exposure.low.value, target);
  put(background_gain_, preset.exposure.high.value, target);
  put(local_diffusion_, preset.local_diffusion.value, target);
  put(amplify_, preset.power.value, target);
  put(hue_, preset.hue.value, target);
  put(impact_, preset.opacity.value, target);
  put(global_diffusion_, preset.global_diffusion.value, target);
  put(blue_compensation_, preset.blue_compensation.value, target);
  put(smoothness_, preset.smoothness.value, target);
}

void HalationContext::keep_limiter_below_gain(double time, const std::string& name) {
  if (!source_limiter_ || !background_gain_) return;
  const double limiter = source_limiter_->getValueAtTime(time);
  const double gain = background_gain_->getValueAtTime(time);
  if (limiter <= gain) return;
  if (name == limiter_name) {
    background_gain_->setValue(limiter);
  } else if (name == gain_name) {
    source_limiter_->setValue(gain);
  }
}

State HalationContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  keep_limiter_below_gain(args.time, name);
  if (mask_mode_ && name == enabled_name) {
    const bool enabled = enabled_ && enabled_->getValueAtTime(args.time);
    state.halation_options.enabled = enabled;
    mask_mode_->setEnabled(enabled);
  }
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.follow_user_edit(name, preset_params_, [&](const auto& preset) { put_preset(preset, PresetTarget::values); });
  return state;
}

State HalationContext::update_state(State state, double time) {
  states::Halation& h = state.halation_options;
  const PresetUse use = presets_.apply(state);
  if (use == PresetUse::custom) {
    read_at(source_limiter_, time, h.exposure.low);
    read_at(background_gain_, time, h.exposure.high);
    read_at(smoothness_, time, h.smoothness);
    read_at(local_diffusion_, time, h.local_diffusion);
    read_at(global_diffusion_, time, h.global_diffusion);
    read_at(amplify_, time, h.power);
    read_at(hue_, time, h.hue);
    read_at(blue_compensation_, time, h.blue_compensation);
    read_at(impact_, time, h.opacity);
  } else if (use == PresetUse::preset) {
    read_at(amplify_, time, h.power);
  }
  h.mask_view.mode = mask_mode_ && mask_mode_->getValueAtTime(time);
  h.enabled = enabled_ && enabled_->getValueAtTime(time);
  return state;
}

State HalationContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.halation_options.enabled = false;
  return state;
}

}  // namespace lumidrex::ofx
