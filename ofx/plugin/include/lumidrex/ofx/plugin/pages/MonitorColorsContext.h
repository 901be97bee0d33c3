#pragma once
// The monitor page ("falseColorGroup"): the false-colour view and the clipping indication,
// written into State::output. A user's click on one switches the other off.

#include <string>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

class MonitorColorsContext : public EffectContext {
 public:
  MonitorColorsContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                       OFX::ImageEffect* instance);

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  ParamTable<states::Output> params_;
  OFX::BooleanParam* false_colors_ = nullptr;
  OFX::BooleanParam* clipping_ = nullptr;
};

}  // namespace lumidrex::ofx
