#include "lumidrex/ofx/plugin/pages/FilmBreathContext.h"

namespace lumidrex::ofx {
namespace {

constexpr char selector_name[] = "filmBreathProfileSelector";

}  // namespace

FilmBreathContext::FilmBreathContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                     std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      presets_(fetch<OFX::StrChoiceParam>(selector_name),
               {"FilmBreath::selector: No profile repo found: %s",
                "FilmBreath::update_state: No profile found with id: %s"}) {
  enabled_ = fetch<OFX::BooleanParam>("filmBreathEnabled");
  period_ = fetch<OFX::IntParam>("filmBreathPeriod");
  exposure_ = fetch<OFX::DoubleParam>("filmBreathExposure");
  contrast_ = fetch<OFX::DoubleParam>("filmBreathContrast");
  color_ = fetch<OFX::DoubleParam>("filmBreathColor");
  impact_ = fetch<OFX::DoubleParam>("filmBreathImpact");
  custom_params_ = present({period_, exposure_, contrast_, color_});
  if (const auto* preset = presets_.fill()) put_preset(preset->profile, PresetTarget::defaults);
  presets_.update_visibility(custom_params_);
}

FilmBreathContext::~FilmBreathContext() = default;

void FilmBreathContext::describe(OFX::ImageEffectDescriptor& desc) {
  const states::FilmBreath& b = default_state().film_breath;
  auto* page = define_page(desc, "filmBreath", "Film Breath", "Film Breath", "Film Breath", "Film Breath");
  define_string_choice(desc, selector_name, "Profile", "Choose Film Breath profile", page, nullptr);
  define_int_slider(desc, "filmBreathPeriod", "Period", "Breath Duration In Frames", page, nullptr, b.period, 1, 120,
                    true);
  define_range_slider(desc, "filmBreathExposure", "Exposure", "Exposure Breath", page, b.exposure.impact, 1.f);
  define_range_slider(desc, "filmBreathContrast", "Tonal Contrast", "Tonal Contrast Breath", page, b.contrast.impact,
                      1.f);
  define_range_slider(desc, "filmBreathColor", "Color", "Color Breath", page, b.color.impact, 1.f);
  define_range_slider(desc, "filmBreathImpact", "Impact", "Total Impact Breath", page, b.impact, 1.f);
  define_switch(desc, "filmBreathEnabled", "Enabled", "Enabled", "Enabled", enabled_default(0x4000, b.enabled), page);
}

void FilmBreathContext::put_preset(const states::FilmBreath& preset, PresetTarget target) {
  put(period_, preset.period, target);
  put(exposure_, preset.exposure.impact.value, target);
  put(contrast_, preset.contrast.impact.value, target);
  put(color_, preset.color.impact.value, target);
  put(impact_, preset.impact.value, target);
}

State FilmBreathContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.follow_user_edit(name, custom_params_, [&](const auto& preset) { put_preset(preset, PresetTarget::values); });
  return state;
}

State FilmBreathContext::update_state(State state, double time) {
  states::FilmBreath& b = state.film_breath;
  const PresetUse use = presets_.apply(state);
  if (use == PresetUse::custom) {
    read_at(period_, time, b.period);
    read_at(exposure_, time, b.exposure.impact);
    read_at(contrast_, time, b.contrast.impact);
    read_at(color_, time, b.color.impact);
  }
  if (use != PresetUse::failed) read_at(impact_, time, b.impact);
  b.enabled = enabled_ && enabled_->getValue();
  return state;
}

State FilmBreathContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.film_breath.enabled = false;
  return state;
}

}  // namespace lumidrex::ofx
