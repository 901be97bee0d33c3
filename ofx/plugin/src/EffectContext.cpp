/*
 * Gives the tool pages their shared base: the masks, the user and the instance, plus hooks that do
 * nothing until a page overrides them. The State hooks take a State by value and hand it back, so
 * changes travel through the return value alone.
 */
#include "lumidrex/ofx/plugin/EffectContext.h"

#include <exception>

#include "lumidrex/core/User.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

EffectContext::EffectContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                             std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : instance_(instance), tool_mask_(tool_mask), default_on_mask_(default_on_mask), user_(std::move(user)) {}

EffectContext::~EffectContext() = default;

void EffectContext::check_params() {
  // A page that registered no table has nothing to check; otherwise check_read raises
  // ParamTableError for a parameter left unread.
  if (params_) params_->check_read();
}

void EffectContext::missing_param(const std::string& name) const {
  throw ParamTableError("the instance has no parameter \"" + name + "\"");
}

void EffectContext::describe(OFX::ImageEffectDescriptor&) {}

State EffectContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) { return state; }

State EffectContext::changed_param(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  return state;
}

State EffectContext::update_profiles(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  return state;
}

State EffectContext::update_state(State state, double) { return state; }

void EffectContext::clear_selector(OFX::ChoiceParam& choice) {
  try {
    choice.resetOptions();
  } catch (const std::exception&) {
    // The options stay; the selector is refilled or disabled next.
  }
  choice.appendOption("Select...");
  // After a successful reset, index 0 is the "Select..." entry just appended.
  choice.setDefault(0);
}

const State& EffectContext::default_state() {
  // Built once, on the first call, and shared by reference from then on; a caller that wants to
  // change it must take a copy.
  static const State state;
  return state;
}

}  // namespace lumidrex::ofx
