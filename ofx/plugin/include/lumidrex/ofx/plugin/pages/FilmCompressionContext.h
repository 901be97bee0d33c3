#pragma once
// The film compression page ("filmCompressionGroup"): impact, white point, tonal range, colour
// density and Enabled, written into State::film_compression.

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

class FilmCompressionContext : public EffectContext {
 public:
  FilmCompressionContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                         OFX::ImageEffect* instance);

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  // Without the Enabled parameter the tool is off.
  State update_state(State state, double time) override;

 private:
  ParamTable<states::FilmCompression> params_;
  OFX::BooleanParam* enabled_ = nullptr;
};

}  // namespace lumidrex::ofx
