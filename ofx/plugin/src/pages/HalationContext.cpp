/*
 * Runs the halation page: a preset or hand-set sliders end up in the halation_options record of
 * the state. Besides the table and preset handling, it keeps two rules between parameters. The
 * source limiter may not exceed the background gain after an edit of either, and Mask Mode can be
 * used only while halation is enabled. changed_param enforces both before it looks at who made the
 * change, then follows the presets for user edits alone.
 */
#include "lumidrex/ofx/plugin/pages/HalationContext.h"

#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

using states::Halation;

constexpr char selector_name[] = "halationProfileSelector";
constexpr char limiter_name[] = "halationExposureThresholdLow";
constexpr char gain_name[] = "halationExposureThresholdHigh";
constexpr char mask_mode_name[] = "halationMaskMode";
constexpr char enabled_name[] = "halationEnabled";

// "Custom" drives every slider but Amplify, which stays the page's with a preset. Without the
// blue compensation in the build its slider is secret, at 0, and never read.
void halation_params(ParamTable<Halation>& t, const EffectContext& page, bool hide_blue_compensation) {
  const Halation& d = t.defaults();
  t.page("halationGroup", "Halation", {"Halation", "Halation", "Processing Halation From Red Wave Components"});
  t.string_choice(selector_name, "Profile", "Choose Halation Profile");
  t.slider(limiter_name, "Source Limiter", "Set Source Brightness Limiter",
           [](auto& h) -> auto& { return h.exposure.low; }, 1.f)
      .custom()
      .from_preset();
  // Limiter and gain are the low and high end of one exposure record, which is why
  // keep_limiter_below_gain holds them in order.
  t.slider(gain_name, "Background Gain", "Set Background Gain Level", [](auto& h) -> auto& { return h.exposure.high; },
           1.f)
      .custom()
      .from_preset();
  t.slider("halationEdgeBlending", "Smoothness", "Set Halation Smoothness", &Halation::smoothness, 1.f)
      .custom()
      .from_preset();
  t.slider("halationDiffusion", "Local Diffusion", "Apply Local Halation Diffusion", &Halation::local_diffusion, 1.f)
      .custom()
      .from_preset();
  t.slider("halationSaveLights", "Global Diffusion", "Apply Global Halation and Scattering",
           &Halation::global_diffusion, 1.f)
      .custom()
      .from_preset();
  t.slider("halationPower", "Amplify", "Apply Halation Amplify", &Halation::power, 1.f)
      .read_when(ReadWhen::unless_failed)
      .from_preset();
  t.slider("halationHue", "Hue", "Apply Halation Hue", &Halation::hue, 1.f).custom().from_preset();
  // The handle is kept because the marks depend on the build: the slider is first set up like its
  // neighbours and then, if hidden, overridden. It is declared in both cases, so the parameter set
  // stays the same.
  auto blue = t.slider("halationDefringe", "Blue Comp.", "Set Blue Compensation under Halation",
                       &Halation::blue_compensation, 1.f);
  blue.custom().from_preset();
  if (hide_blue_compensation) blue.default_value(0.0).secret().declared_only();
  t.slider("halationOpacity", "Impact", "Apply Halation Impact", &Halation::opacity, 1.f).custom().from_preset();
  t.toggle(mask_mode_name, Labels::of("Mask Mode"), [](auto& h) -> auto& { return h.mask_view.mode; },
           d.mask_view.mode);
  t.toggle(enabled_name, Labels::of("Enabled"), &Halation::enabled, page.enabled_default(tool::halation, d.enabled));
}

}  // namespace

// hide_blue_compensation_ has to be declared ahead of params_ in the class, because the table
// callback reads the member and not the argument. presets_ in turn needs params_ for its selector.
HalationContext::HalationContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                 std::shared_ptr<platform::User> user, OFX::ImageEffect* instance,
                                 bool hide_blue_compensation)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      hide_blue_compensation_(hide_blue_compensation),
      params_(*this, "HalationContext", default_state().halation_options,
              [this](auto& t) { halation_params(t, *this, hide_blue_compensation_); }),
      presets_(params_.take<OFX::StrChoiceParam>(selector_name),
               {"Halation::update_selectors: No profile repo found: %s",
                "Halation::update_state: No profile found with id: %s"}) {
  source_limiter_ = params_.take<OFX::DoubleParam>(limiter_name);
  background_gain_ = params_.take<OFX::DoubleParam>(gain_name);
  mask_mode_ = params_.take<OFX::BooleanParam>(mask_mode_name);
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
  preset_params_ = params_.preset_driven();
  if (const auto* preset = presets_.fill()) params_.put(preset->profile, PresetTarget::defaults);
  // Sets the starting state of Mask Mode from the toggle, since changed_param does so only on a
  // later change.
  if (enabled_ && mask_mode_) mask_mode_->setEnabled(enabled_->getValue());
  presets_.update_visibility(preset_params_);
}

HalationContext::~HalationContext() = default;

void HalationContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

// The parameter just edited wins and the other one moves to meet it. With the limiter at 6 and the
// gain at 4, an edit of the limiter raises the gain to 6, while an edit of the gain lowers the
// limiter to 4. Any other name changes nothing.
void HalationContext::keep_limiter_below_gain(double time, const std::string& name) {
  if (!source_limiter_ || !background_gain_) return;
  const double limiter = source_limiter_->getValueAtTime(time);
  const double gain = background_gain_->getValueAtTime(time);
  // Equal values count as in order. This also ends the chain when setValue reports a change of its
  // own, as the pair is level by then.
  if (limiter <= gain) return;
  if (name == limiter_name) {
    background_gain_->setValue(limiter);
  } else if (name == gain_name) {
    source_limiter_->setValue(gain);
  }
}

State HalationContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  // Placed ahead of the user-edit test so that values written by a preset or by the plug-in are
  // kept in order too.
  keep_limiter_below_gain(args.time, name);
  if (mask_mode_ && name == enabled_name) {
    // A missing toggle counts as off, which also locks Mask Mode.
    const bool enabled = enabled_ && enabled_->getValueAtTime(args.time);
    state.halation_options.enabled = enabled;
    mask_mode_->setEnabled(enabled);
  }
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.follow_user_edit(name, preset_params_,
                            [&](const auto& preset) { params_.put(preset, PresetTarget::values); });
  return state;
}

// Applies the preset first and passes the outcome on, so that the read takes from the page just
// what that outcome allows.
State HalationContext::update_state(State state, double time) {
  const PresetUse use = presets_.apply(state);
  params_.read(state.halation_options, time, use);
  return state;
}

// Mask Mode is not touched here; its lock follows the toggle in changed_param.
State HalationContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.halation_options.enabled = false;
  return state;
}

}  // namespace lumidrex::ofx
