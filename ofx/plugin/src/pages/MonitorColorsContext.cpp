#include "lumidrex/ofx/plugin/pages/MonitorColorsContext.h"

#include "lumidrex/ofx/plugin/pages/PageParams.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"

namespace lumidrex::ofx {
namespace {

// Switches the other overlay off when it is on.
void switch_off_if_on(OFX::BooleanParam* param) {
  if (param && param->getValue()) param->setValue(false);
}

}  // namespace

MonitorColorsContext::MonitorColorsContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                           std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  false_colors_ = fetch<OFX::BooleanParam>("falseColorEnabled");
  clipping_ = fetch<OFX::BooleanParam>("clippingColorsEnabled");
}

void MonitorColorsContext::describe(OFX::ImageEffectDescriptor& desc) {
  auto* page = define_page(desc, "falseColorGroup", "Monitor Group", {"Monitor", "Monitor", "Monitor"});
  // Both start off, whatever the State and the default-on mask say.
  define_switch(desc, page, "falseColorEnabled",
                {"False Color IRE, 16 zones", "Check False Colors", "Check False Colors"}, false);
  define_switch(desc, page, "clippingColorsEnabled",
                {"Clipping Indication", "Clipping Indication", "Clipping Indication"}, false);
}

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
  if (name == "falseColorEnabled" && false_colors_) switch_off_if_on(clipping_);
  if (name == "clippingColorsEnabled" && clipping_) switch_off_if_on(false_colors_);
  return state;
}

State MonitorColorsContext::update_state(State state, double) {
  // Current values: keys on these switches are not followed per frame.
  read_current(false_colors_, state.output.false_colors.enabled);
  read_current(clipping_, state.output.clipping_colors.enabled);
  return state;
}

}  // namespace lumidrex::ofx
