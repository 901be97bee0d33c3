#pragma once
// The overscan page ("overscanName"): the film gate around the picture, with gate type and
// gate shape from the gate repository, perforations, orientation, flip, scanner exposure,
// scale, defocus and lens zoom. Written into State::overscan; gate and Enabled changes reach
// the State at once, and switching the tool off frees the cached gate textures.

#include <string>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

// Parameters of the page that the vignette page reads too.
inline constexpr char overscan_enabled_param[] = "overscanEnabled";
inline constexpr char overscan_orientation_param[] = "overscanOrientation";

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
  ParamTable<states::Overscan> params_;
  OFX::BooleanParam* enabled_ = nullptr;
  OFX::StrChoiceParam* gate_type_ = nullptr;
  OFX::StrChoiceParam* gate_shape_ = nullptr;
};

}  // namespace lumidrex::ofx
