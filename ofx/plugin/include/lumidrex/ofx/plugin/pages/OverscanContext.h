#pragma once
// The overscan page ("overscanName"): the film gate around the picture, with gate type and
// gate shape from the gate repository, perforations, orientation, flip, scanner exposure,
// scale, defocus and lens zoom. Written into State::overscan; gate and Enabled changes reach
// the State at once, and switching the tool off frees the cached gate textures.

#include <string>

#include "lumidrex/ofx/plugin/EffectContext.h"

namespace lumidrex::ofx {

class OverscanContext : public EffectContext {
 public:
  OverscanContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                  OFX::ImageEffect* instance);
  ~OverscanContext() override;

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

  // Every gate of the repository, in its order; the default gate when the value is empty.
  void fill_gate_types();
  // The shapes of gate_id. keep_current keeps a value that is one of them (a reopened
  // project's shape); otherwise, and for a value the gate lacks, the first shape is chosen.
  void fill_gate_shapes(const std::string& gate_id, bool keep_current);

 private:
  OFX::DoubleParam* scale_ = nullptr;
  OFX::DoubleParam* lens_zoom_ = nullptr;
  OFX::DoubleParam* offset_x_ = nullptr;
  OFX::DoubleParam* offset_y_ = nullptr;
  OFX::DoubleParam* gate_defocus_ = nullptr;
  OFX::DoubleParam* exposure_ = nullptr;
  OFX::BooleanParam* static_gate_ = nullptr;
  OFX::BooleanParam* flip_ = nullptr;
  OFX::BooleanParam* enabled_ = nullptr;
  OFX::ChoiceParam* perforation_ = nullptr;
  OFX::ChoiceParam* orientation_ = nullptr;
  OFX::StrChoiceParam* gate_type_ = nullptr;
  OFX::StrChoiceParam* gate_shape_ = nullptr;
};

}  // namespace lumidrex::ofx
