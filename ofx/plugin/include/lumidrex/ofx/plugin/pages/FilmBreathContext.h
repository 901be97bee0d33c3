#pragma once
// The film breath page "filmBreath": the film breath presets in a selector, the breath
// parameters, and the film breath record of the State at every render, from the parameters
// ("Custom") or from the chosen preset with the page's Impact and Enabled.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"
#include "lumidrex/ofx/plugin/pages/PresetChoice.h"

namespace lumidrex::ofx {

class FilmBreathContext : public EffectContext {
 public:
  FilmBreathContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                    OFX::ImageEffect* instance);
  ~FilmBreathContext() override;

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  ParamTable<states::FilmBreath> params_;
  OFX::BooleanParam* enabled_ = nullptr;
  PresetChoice<states::FilmBreathProfileList> presets_;
  std::vector<OFX::ValueParam*> custom_params_;  // hidden while a preset is chosen
};

}  // namespace lumidrex::ofx
