#pragma once
// The expand page ("blurGroup"): black point, white point, colour mode and Enabled, written
// into State::expand.

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

class FilmExpandContext : public EffectContext {
 public:
  FilmExpandContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                    OFX::ImageEffect* instance);

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  // The colour mode is read at the current time; without Enabled the State keeps its flag.
  State update_state(State state, double time) override;

 private:
  ParamTable<states::Expand> params_;
  OFX::BooleanParam* enabled_ = nullptr;
};

}  // namespace lumidrex::ofx
