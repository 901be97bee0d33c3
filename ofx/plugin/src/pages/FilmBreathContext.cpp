/*
 * Declares the film breath controls and carries them, or a chosen preset, into state.film_breath.
 * The constructor sets up the table, the preset list and the visibility of the sliders that belong
 * to "Custom". After that, user edits copy presets into the sliders, and update_state builds the
 * record from the preset and the parameters.
 */
#include "lumidrex/ofx/plugin/pages/FilmBreathContext.h"

#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

using states::FilmBreath;

constexpr char selector_name[] = "filmBreathProfileSelector";
constexpr char enabled_name[] = "filmBreathEnabled";

// "Custom" drives the period and the three breaths; Impact stays the page's with a preset.
void breath_params(ParamTable<FilmBreath>& t, const EffectContext& page) {
  const FilmBreath& d = t.defaults();
  t.page("filmBreath", "Film Breath", Labels::of("Film Breath"));
  t.string_choice(selector_name, "Profile", "Choose Film Breath profile");
  // A whole number of frames, limited by the shared period bounds rather than by the record.
  t.int_slider("filmBreathPeriod", "Period", "Breath Duration In Frames", &FilmBreath::period, states::period_bounds)
      .custom()
      .from_preset();
  // The three breaths each bind to the impact field inside their own part of the record, while the
  // page's Impact further down binds to the record's top-level one.
  t.slider("filmBreathExposure", "Exposure", "Exposure Breath", [](auto& b) -> auto& { return b.exposure.impact; },
           1.f)
      .custom()
      .from_preset();
  t.slider("filmBreathContrast", "Tonal Contrast", "Tonal Contrast Breath",
           [](auto& b) -> auto& { return b.contrast.impact; }, 1.f)
      .custom()
      .from_preset();
  t.slider("filmBreathColor", "Color", "Color Breath", [](auto& b) -> auto& { return b.color.impact; }, 1.f)
      .custom()
      .from_preset();
  t.slider("filmBreathImpact", "Impact", "Total Impact Breath", &FilmBreath::impact, 1.f)
      .read_when(ReadWhen::unless_failed)
      .from_preset();
  t.toggle(enabled_name, Labels::of("Enabled"), &FilmBreath::enabled,
           page.enabled_default(tool::film_breath, d.enabled))
      .current();
}

}  // namespace

// The table must exist before presets_ takes the selector from it, which holds only while params_
// is declared ahead of presets_.
FilmBreathContext::FilmBreathContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                     std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "FilmBreathContext", default_state().film_breath, [this](auto& t) { breath_params(t, *this); }),
      presets_(params_.take<OFX::StrChoiceParam>(selector_name),
               {"FilmBreath::selector: No profile repo found: %s",
                "FilmBreath::update_state: No profile found with id: %s"}) {
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
  custom_params_ = params_.preset_driven();
  if (const auto* preset = presets_.fill()) params_.put(preset->profile, PresetTarget::defaults);
  // Comes after the list is filled, so the sliders are shown or hidden for the entry that is then
  // selected.
  presets_.update_visibility(custom_params_);
}

FilmBreathContext::~FilmBreathContext() = default;

void FilmBreathContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State FilmBreathContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  // No control here depends on the Enabled switch, so other changes can leave at once. This also
  // stops the preset values written below from being handled again.
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.follow_user_edit(name, custom_params_,
                            [&](const auto& preset) { params_.put(preset, PresetTarget::values); });
  return state;
}

State FilmBreathContext::update_state(State state, double time) {
  // Must precede the read, which needs to know whether a preset, "Custom" or a failed lookup is in
  // force.
  const PresetUse use = presets_.apply(state);
  params_.read(state.film_breath, time, use);
  return state;
}

State FilmBreathContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  // Without this the next update_state would read the switch as still on and undo the flag set in
  // the state.
  switch_off(enabled_);
  state.film_breath.enabled = false;
  return state;
}

}  // namespace lumidrex::ofx
