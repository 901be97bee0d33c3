#pragma once
// The output page ("outputGroup"): the total impact of the film look, State::output.opacity.

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

class OutputContext : public EffectContext {
 public:
  OutputContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                OFX::ImageEffect* instance);
  ~OutputContext() override;

  void describe(OFX::ImageEffectDescriptor& desc) override;
  // The impact at time; full impact where the instance lacks the parameter.
  State update_state(State state, double time) override;

 private:
  ParamTable<states::Output> params_;
};

}  // namespace lumidrex::ofx
