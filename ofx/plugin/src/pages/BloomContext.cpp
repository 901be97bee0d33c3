/*
 * Declares the bloom controls in one parameter table and carries their values into
 * state.bloom_options. The constructor builds the table, takes handles to the selector and two
 * switches, and then fills the preset list. A preset travels by two routes: a user's choice is
 * written into the sliders by changed_param, while update_state applies it to the state and then
 * reads the parameters on top.
 */
#include "lumidrex/ofx/plugin/pages/BloomContext.h"

#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

using states::Bloom;

constexpr char selector_name[] = "bloomProfileSelector";
constexpr char mask_mode_name[] = "bloomMaskMode";
constexpr char enabled_name[] = "bloomCorrectionEnabled";

// "Custom" drives every slider but Amplify, which a preset leaves to the page.
void bloom_params(ParamTable<Bloom>& t, const EffectContext& page) {
  const Bloom& d = t.defaults();
  t.page("bloomGroup", "Bloom", Labels::of("Bloom"));
  t.string_choice(selector_name, "Profile", "Choose Bloom Profile");
  // The record's own threshold limits become the slider range, so the range changes with the
  // record.
  const auto& threshold = d.bloom.thresholds;
  t.slider("bloomHighlightsThreshold", "Highlights", "Apply Highlights Threshold",
           [](auto& b) -> auto& { return b.bloom.thresholds.upper_value; }, {threshold.min, threshold.max}, 1.f)
      .custom()
      .from_preset();
  t.slider("bloomFalloff", "Source Limiter", "Apply Source Limiter Level", &Bloom::falloff, 1.f).custom().from_preset();
  t.slider("bloomDetails", "Details", "Apply Details Filter",
           [](auto& b) -> auto& { return b.edges_mask.details_radius; }, 1.f)
      .custom()
      .from_preset();
  t.slider("bloomDiffusionDepth", "Diffusion", "Apply Diffusion Depth",
           [](auto& b) -> auto& { return b.bloom.diffusion_amount; }, 1.f)
      .custom()
      .from_preset();
  t.slider("bloomAmplifyBrightness", "Amplify", "Apply Amplify Emitter Brightness",
           [](auto& b) -> auto& { return b.bloom.brightness_amplify; }, 1.f)
      .read_when(ReadWhen::unless_failed)
      .from_preset();
  t.slider("bloomLightsMaskLevel", "Save Lights", "Apply Save Lights Level", &Bloom::lights_mask_level, 1.f)
      .custom()
      .from_preset();
  t.slider("bloomSaturation", "Saturation", "Apply Bloom Saturation Level", &Bloom::saturation, 1.f)
      .custom()
      .from_preset();
  t.slider("bloomImpact", "Impact", "Apply Bloom Impact", &Bloom::impact, 1.f).custom().from_preset();
  t.toggle(mask_mode_name, Labels::of("Mask Mode"), [](auto& b) -> auto& { return b.mask_view.mode; },
           d.mask_view.mode);
  // The default is worked out by enabled_default from the bloom bit and the record's flag, not
  // taken from the record alone.
  t.toggle(enabled_name, Labels::of("Enabled"), &Bloom::enabled, page.enabled_default(tool::bloom, d.enabled));
}

}  // namespace

// presets_ takes the selector out of params_, and members are initialized in the order of their
// declaration, so params_ has to be declared first.
BloomContext::BloomContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                           std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "BloomContext", default_state().bloom_options, [this](auto& t) { bloom_params(t, *this); }),
      presets_(params_.take<OFX::StrChoiceParam>(selector_name),
               {"Bloom::selector: No profile repo found: %s", "Bloom::update_state: No profile found with id: %s"}) {
  mask_mode_ = params_.take<OFX::BooleanParam>(mask_mode_name);
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
  custom_params_ = params_.preset_driven();
  // Mask Mode can be edited only while bloom is on. It is set once here because changed_param runs
  // only after a change.
  if (enabled_ && mask_mode_) mask_mode_->setEnabled(enabled_->getValue());
  // The preset goes in as defaults here, in contrast to a user's choice, which changed_param
  // writes as values.
  if (const auto* preset = presets_.fill()) params_.put(preset->profile, PresetTarget::defaults);
  presets_.update_visibility(custom_params_);
}

BloomContext::~BloomContext() = default;

void BloomContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State BloomContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  // Stands above the check of the reason, so Mask Mode also follows changes of the switch that the
  // user did not make. A missing switch counts as off.
  if (mask_mode_ && name == enabled_name) {
    const bool enabled = enabled_ && enabled_->getValueAtTime(args.time);
    state.bloom_options.enabled = enabled;
    mask_mode_->setEnabled(enabled);
  }
  // Values written by the plug-in come back as changes too. Only a user's edit may go on, or
  // writing a preset would set off another round.
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.follow_user_edit(name, custom_params_,
                            [&](const auto& preset) { params_.put(preset, PresetTarget::values); });
  return state;
}

State BloomContext::update_state(State state, double time) {
  // The preset has to be applied first: its result tells the read which parameters still count,
  // and the read then writes into the same record.
  const PresetUse use = presets_.apply(state);
  params_.read(state.bloom_options, time, use);
  return state;
}

State BloomContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  // Both the host's switch and the state are turned off, so the returned state is already right
  // before the next update_state.
  switch_off(enabled_);
  state.bloom_options.enabled = false;
  return state;
}

}  // namespace lumidrex::ofx
