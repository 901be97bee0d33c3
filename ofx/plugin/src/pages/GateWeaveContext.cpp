/*
 * Lets the user pick a gate weave preset or set the weave by hand, and writes the outcome to the
 * gate_weave record of the state. The table params_ declares and reads the parameters, while
 * presets_ handles the selector and the preset lookup. A user's choice copies the preset into the
 * page, and update_state applies the preset to the state before it reads the page.
 */
#include "lumidrex/ofx/plugin/pages/GateWeaveContext.h"

#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

using states::GateWeave;

constexpr char selector_name[] = "gateWeaveProfileSelector";
constexpr char enabled_name[] = "gateWeaveEnabled";

// "Custom" drives the period, the three weaves and Auto Zoom; Impact stays the page's with a preset.
void weave_params(ParamTable<GateWeave>& t, const EffectContext& page) {
  const GateWeave& d = t.defaults();
  t.page("gateWeave", "Gate Weave", Labels::of("Gate Weave"));
  t.string_choice(selector_name, "Profile", "Choose Gate Weave profile");
  t.int_slider("gateWeavePeriod", "Period", "Gate Weave Duration In Frames", &GateWeave::period, states::period_bounds)
      .custom()
      .from_preset();
  t.slider("gateWeaveOffset_x", "Translation X", "Horizontal translation Gate Weave Impact",
           [](auto& w) -> auto& { return w.translate_curve_x.impact; }, 1.f)
      .custom()
      .from_preset();
  t.slider("gateWeaveOffset_y", "Translation Y", "Vertical translation Gate Weave Impact",
           [](auto& w) -> auto& { return w.translate_curve_y.impact; }, 1.f)
      .custom()
      .from_preset();
  t.slider("gateWeaveRotate", "Rotation", "Rotation Gate Weave Impact", [](auto& w) -> auto& { return w.rotate.impact; },
           1.f)
      .custom()
      .from_preset();
  // Impact has no custom mark, unlike the sliders above: it is read in "Custom" and with a preset
  // alike, but not when the preset lookup has failed.
  t.slider("gateWeaveImpact", "Impact", "Total Impact Gate Weave", &GateWeave::impact, 1.f)
      .read_when(ReadWhen::unless_failed)
      .from_preset();
  t.toggle("gateWeaveKeepSize", {"Auto Zoom", "Zoom and Keep Source Size", "Zoom and Keep Source Size"},
           &GateWeave::auto_zoom, d.auto_zoom)
      .current()
      .custom()
      .from_preset();
  t.toggle(enabled_name, Labels::of("Enabled"), &GateWeave::enabled, page.enabled_default(tool::gate_weave, d.enabled))
      .current();
}

}  // namespace

// presets_ is built from the selector that params_ hands out, so params_ must stay declared ahead
// of presets_ in the class; members are initialised in that order, whatever this list says.
GateWeaveContext::GateWeaveContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                   std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "GateWeaveContext", default_state().gate_weave, [this](auto& t) { weave_params(t, *this); }),
      presets_(params_.take<OFX::StrChoiceParam>(selector_name),
               {"GateWeave::selector: No profile repo found: %s",
                "GateWeave::update_state: No profile found with id: %s"}) {
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
  custom_params_ = params_.preset_driven();
  // The preset that fill returns supplies the parameters' defaults, not their values, so values
  // saved in a project are not overwritten on load. With no preset the declared defaults remain.
  if (const auto* preset = presets_.fill()) params_.put(preset->profile, PresetTarget::defaults);
  presets_.update_visibility(custom_params_);
}

GateWeaveContext::~GateWeaveContext() = default;

void GateWeaveContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

// Writing a preset into the page raises further change calls, which the host marks as plug-in
// edits. Stopping at those keeps them from being handled as choices of the user.
State GateWeaveContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.follow_user_edit(name, custom_params_,
                            [&](const auto& preset) { params_.put(preset, PresetTarget::values); });
  return state;
}

// The preset has to be applied first, since the outcome tells the read which parameters still
// count.
State GateWeaveContext::update_state(State state, double time) {
  const PresetUse use = presets_.apply(state);
  params_.read(state.gate_weave, time, use);
  return state;
}

// Clears the toggle and the record together, so that page and returned state agree.
State GateWeaveContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.gate_weave.enabled = false;
  return state;
}

}  // namespace lumidrex::ofx
