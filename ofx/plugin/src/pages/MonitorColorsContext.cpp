#include "lumidrex/ofx/plugin/pages/MonitorColorsContext.h"

namespace lumidrex::ofx {
namespace {

using states::Output;

constexpr char false_colors_name[] = "falseColorEnabled";
constexpr char clipping_name[] = "clippingColorsEnabled";

// Both start off, whatever the State and the default-on mask say; read at their current
// value, as keys on these switches are not followed per frame.
void monitor_params(ParamTable<Output>& t) {
  t.page("falseColorGroup", "Monitor Group", Labels::of("Monitor"));
  t.toggle(false_colors_name, {"False Color IRE, 16 zones", "Check False Colors", "Check False Colors"},
           [](auto& o) -> auto& { return o.false_colors.enabled; }, false)
      .current();
  t.toggle(clipping_name, Labels::of("Clipping Indication"), [](auto& o) -> auto& { return o.clipping_colors.enabled; },
           false)
      .current();
}

// Switches the other overlay off when it is on.
void switch_off_if_on(OFX::BooleanParam* param) {
  if (param && param->getValue()) param->setValue(false);
}

}  // namespace

MonitorColorsContext::MonitorColorsContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                           std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "MonitorColorsContext", default_state().output, monitor_params) {
  false_colors_ = params_.take<OFX::BooleanParam>(false_colors_name);
  clipping_ = params_.take<OFX::BooleanParam>(clipping_name);
}

void MonitorColorsContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State MonitorColorsContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(false_colors_);
  switch_off(clipping_);
  state.output.false_colors.enabled = false;
  state.output.clipping_colors.enabled = false;
  return state;
}

State MonitorColorsContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  // The values set here come back as plug-in edits and start nothing.
  if (args.reason != OFX::eChangeUserEdit) return state;
  if (name == false_colors_name && false_colors_) switch_off_if_on(clipping_);
  if (name == clipping_name && clipping_) switch_off_if_on(false_colors_);
  return state;
}

State MonitorColorsContext::update_state(State state, double time) {
  params_.read(state.output, time);
  return state;
}

}  // namespace lumidrex::ofx
