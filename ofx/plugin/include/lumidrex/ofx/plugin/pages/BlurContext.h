#pragma once
// The blur page ("blurGroup", built only with tool::blur): one radius per colour
// channel, Gang (the radii move together), Legacy and Enabled, written into State::blur.

#include <string>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

class BlurContext : public EffectContext {
 public:
  BlurContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
              OFX::ImageEffect* instance);

  void describe(OFX::ImageEffectDescriptor& desc) override;
  // With Gang on, a radius the user moves carries the other two along.
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  ParamTable<states::Blur> params_;
  OFX::BooleanParam* gang_ = nullptr;
  OFX::DoubleParam* red_ = nullptr;
  OFX::DoubleParam* green_ = nullptr;
  OFX::DoubleParam* blue_ = nullptr;
};

}  // namespace lumidrex::ofx
