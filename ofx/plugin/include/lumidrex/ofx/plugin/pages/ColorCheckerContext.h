#pragma once
// The colour-checker page ("cc_Group", built only with tool::color_checker): the chart and
// Enabled, written into State::color_checker.

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

class ColorCheckerContext : public EffectContext {
 public:
  ColorCheckerContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                      OFX::ImageEffect* instance);

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State update_state(State state, double time) override;

 private:
  ParamTable<states::ColorChecker> params_;
};

}  // namespace lumidrex::ofx
