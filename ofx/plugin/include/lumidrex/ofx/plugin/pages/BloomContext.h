#pragma once
// The bloom page "bloomGroup": the bloom presets in a selector, the bloom parameters, Mask
// Mode greyed out while the tool is off, and the bloom record of the State at every render,
// from the parameters ("Custom") or from the chosen preset with Amplify, Mask Mode and Enabled.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"
#include "lumidrex/ofx/plugin/pages/PresetChoice.h"

namespace lumidrex::ofx {

class BloomContext : public EffectContext {
 public:
  BloomContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
               OFX::ImageEffect* instance);
  ~BloomContext() override;

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  ParamTable<states::Bloom> params_;
  OFX::BooleanParam* mask_mode_ = nullptr;
  OFX::BooleanParam* enabled_ = nullptr;
  PresetChoice<states::BloomProfileList> presets_;
  std::vector<OFX::ValueParam*> custom_params_;  // hidden while a preset is chosen
};

}  // namespace lumidrex::ofx
