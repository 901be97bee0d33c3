#pragma once
// The halation page "halationGroup": the halation presets in a selector, the halation
// parameters with the source limiter kept at or below the background gain, Mask Mode greyed
// out while the tool is off, and the halation record of the State at every render.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"
#include "lumidrex/ofx/plugin/pages/PresetChoice.h"

namespace lumidrex::ofx {

class HalationContext : public EffectContext {
 public:
  // hide_blue_compensation: the build lacks the blue compensation (tool mask bit tool::blue_compensation clear);
  // its parameter is then secret with default 0 and never read.
  HalationContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                  OFX::ImageEffect* instance, bool hide_blue_compensation);
  ~HalationContext() override;

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  // Source limiter above background gain: the one not being dragged follows.
  void keep_limiter_below_gain(double time, const std::string& name);

  bool hide_blue_compensation_;
  ParamTable<states::Halation> params_;
  OFX::DoubleParam* source_limiter_ = nullptr;
  OFX::DoubleParam* background_gain_ = nullptr;
  OFX::BooleanParam* mask_mode_ = nullptr;
  OFX::BooleanParam* enabled_ = nullptr;
  PresetChoice<states::HalationProfileList> presets_;
  std::vector<OFX::ValueParam*> preset_params_;  // hidden while a preset is chosen
};

}  // namespace lumidrex::ofx
