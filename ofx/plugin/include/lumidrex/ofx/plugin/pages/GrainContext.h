#pragma once
// The film grain page "grainGroup": the grain presets in a selector, the grain parameters, and
// the grain record of the State at every render, from the parameters ("Custom") or from the
// chosen preset with the page's Amount and Enabled.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"
#include "lumidrex/ofx/plugin/pages/PresetChoice.h"

namespace lumidrex::ofx {

class GrainContext : public EffectContext {
 public:
  GrainContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
               OFX::ImageEffect* instance);
  ~GrainContext() override;

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  // A user's choice of preset puts its values into the parameters (the amount keeps its keys).
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  ParamTable<states::Grain> params_;
  OFX::BooleanParam* enabled_ = nullptr;
  PresetChoice<states::GrainProfileList> presets_;
  std::vector<OFX::ValueParam*> preset_params_;  // hidden while a preset is chosen
};

}  // namespace lumidrex::ofx
