#pragma once
// The gate weave page "gateWeave": the gate weave presets in a selector, the weave parameters,
// and the gate weave record of the State at every render, from the parameters ("Custom") or
// from the chosen preset with the page's Impact and Enabled.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"
#include "lumidrex/ofx/plugin/pages/PresetChoice.h"

namespace lumidrex::ofx {

class GateWeaveContext : public EffectContext {
 public:
  GateWeaveContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                   OFX::ImageEffect* instance);
  ~GateWeaveContext() override;

  void describe(OFX::ImageEffectDescriptor& desc) override;
  // "gateWeaveEnabled" off and the gate weave record's enabled cleared.
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  ParamTable<states::GateWeave> params_;
  OFX::BooleanParam* enabled_ = nullptr;
  PresetChoice<states::GateWeaveProfileList> presets_;
  std::vector<OFX::ValueParam*> custom_params_;  // hidden while a preset is chosen
};

}  // namespace lumidrex::ofx
