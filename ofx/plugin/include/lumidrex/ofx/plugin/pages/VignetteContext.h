#pragma once
// The vignette page ("vignetteGroup"): exposure, size, feather, aspect ratio, the centre (an
// on-screen handle where the host offers one), mask view and Enabled, written into
// State::vignette_options. With the film gate shown on horizontal film the centre turns a
// quarter, as the picture does.

#include <string>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

class VignetteContext : public EffectContext {
 public:
  VignetteContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                  OFX::ImageEffect* instance);
  ~VignetteContext() override;

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  // Whether the gate turns the picture: the overscan tool built, switched on and horizontal.
  // Read from the overscan page's parameters, so the answer does not wait for that page's
  // update; from the State where the instance lacks them.
  bool gate_turns_picture(const State& state) const;

  ParamTable<states::Vignette> params_;
  OFX::Double2DParam* position_ = nullptr;
  OFX::BooleanParam* enabled_ = nullptr;
  OFX::BooleanParam* overscan_enabled_ = nullptr;
  OFX::ChoiceParam* overscan_orientation_ = nullptr;
};

}  // namespace lumidrex::ofx
