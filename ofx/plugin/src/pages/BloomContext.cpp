#include "lumidrex/ofx/plugin/pages/BloomContext.h"

namespace lumidrex::ofx {
namespace {

constexpr char selector_name[] = "bloomProfileSelector";
constexpr char enabled_name[] = "bloomCorrectionEnabled";

}  // namespace

BloomContext::BloomContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                           std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      presets_(fetch<OFX::StrChoiceParam>(selector_name),
               {"Bloom::selector: No profile repo found: %s", "Bloom::update_state: No profile found with id: %s"}) {
  highlights_ = fetch<OFX::DoubleParam>("bloomHighlightsThreshold");
  falloff_ = fetch<OFX::DoubleParam>("bloomFalloff");
  impact_ = fetch<OFX::DoubleParam>("bloomImpact");
  details_ = fetch<OFX::DoubleParam>("bloomDetails");
  diffusion_ = fetch<OFX::DoubleParam>("bloomDiffusionDepth");
  lights_mask_ = fetch<OFX::DoubleParam>("bloomLightsMaskLevel");
  saturation_ = fetch<OFX::DoubleParam>("bloomSaturation");
  amplify_ = fetch<OFX::DoubleParam>("bloomAmplifyBrightness");
  mask_mode_ = fetch<OFX::BooleanParam>("bloomMaskMode");
  enabled_ = fetch<OFX::BooleanParam>(enabled_name);
  custom_params_ = present({highlights_, falloff_, impact_, details_, diffusion_, lights_mask_, saturation_});
  if (enabled_ && mask_mode_) mask_mode_->setEnabled(enabled_->getValue());
  if (const auto* preset = presets_.fill()) put_preset(preset->profile, PresetTarget::defaults);
  presets_.update_visibility(custom_params_);
}

BloomContext::~BloomContext() = default;

void BloomContext::describe(OFX::ImageEffectDescriptor& desc) {
  const states::Bloom& b = default_state().bloom_options;
  auto* page = define_page(desc, "bloomGroup", "Bloom", "Bloom", "Bloom", "Bloom");
  define_string_choice(desc, selector_name, "Profile", "Choose Bloom Profile", page, nullptr);
  const auto& threshold = b.bloom.thresholds;
  define_double_slider(desc, "bloomHighlightsThreshold", "Highlights", "Apply Highlights Threshold", page, nullptr,
                       threshold.upper_value, threshold.min, threshold.max, 1.f, true);
  define_range_slider(desc, "bloomFalloff", "Source Limiter", "Apply Source Limiter Level", page, b.falloff, 1.f);
  define_range_slider(desc, "bloomDetails", "Details", "Apply Details Filter", page, b.edges_mask.details_radius,
                      1.f);
  define_range_slider(desc, "bloomDiffusionDepth", "Diffusion", "Apply Diffusion Depth", page,
                      b.bloom.diffusion_amount, 1.f);
  define_range_slider(desc, "bloomAmplifyBrightness", "Amplify", "Apply Amplify Emitter Brightness", page,
                      b.bloom.brightness_amplify, 1.f);
  define_range_slider(desc, "bloomLightsMaskLevel", "Save Lights", "Apply Save Lights Level", page,
                      b.lights_mask_level, 1.f);
  define_range_slider(desc, "bloomSaturation", "Saturation", "Apply Bloom Saturation Level", page, b.saturation,
                      1.f);
  define_range_slider(desc, "bloomImpact", "Impact", "Apply Bloom Impact", page, b.impact, 1.f);
  define_switch(desc, "bloomMaskMode", "Mask Mode", "Mask Mode", "Mask Mode", b.mask_view.mode, page);
  define_switch(desc, enabled_name, "Enabled", "Enabled", "Enabled", enabled_default(0x800, b.enabled), page);
}

void BloomContext::put_preset(const states::Bloom& preset, PresetTarget target) {
  put(highlights_, preset.bloom.thresholds.upper_value, target);
  put(falloff_, preset.falloff.value, target);
  put(details_, preset.edges_mask.details_radius.value, target);
  put(diffusion_, preset.bloom.diffusion_amount.value, target);
  put(amplify_, preset.bloom.brightness_amplify.value, target);
  put(lights_mask_, preset.lights_mask_level.value, target);
  put(saturation_, preset.saturation.value, target);
  put(impact_, preset.impact.value, target);
}

State BloomContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (mask_mode_ && name == enabled_name) {
    const bool enabled = enabled_ && enabled_->getValueAtTime(args.time);
    state.bloom_options.enabled = enabled;
    mask_mode_->setEnabled(enabled);
  }
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.follow_user_edit(name, custom_params_, [&](const auto& preset) { put_preset(preset, PresetTarget::values); });
  return state;
}

State BloomContext::update_state(State state, double time) {
  states::Bloom& b = state.bloom_options;
  const PresetUse use = presets_.apply(state);
  if (use == PresetUse::custom) {
    read_at(highlights_, time, b.bloom.thresholds.upper_value);
    read_at(falloff_, time, b.falloff);
    read_at(details_, time, b.edges_mask.details_radius);
    read_at(diffusion_, time, b.bloom.diffusion_amount);
    read_at(lights_mask_, time, b.lights_mask_level);
    read_at(saturation_, time, b.saturation);
    read_at(impact_, time, b.impact);
  }
  if (use != PresetUse::failed) read_at(amplify_, time, b.bloom.brightness_amplify);
  b.enabled = enabled_ && enabled_->getValueAtTime(time);
  read_at(mask_mode_, time, b.mask_view.mode);
  return state;
}

State BloomContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.bloom_options.enabled = false;
  return state;
}

}  // namespace lumidrex::ofx
