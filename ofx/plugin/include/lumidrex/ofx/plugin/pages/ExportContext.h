#pragma once
// The export page ("exportGroup"): LUT size, the input transform switch and the "Export LUT"
// button, written into State::export_options. The instance handles the button itself.

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

class ExportContext : public EffectContext {
 public:
  ExportContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                OFX::ImageEffect* instance);

  void describe(OFX::ImageEffectDescriptor& desc) override;
  // A change of the size or of the switch goes into the State at once: neither makes the host
  // render, and an export right after must write the new choice.
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  ParamTable<states::Export> params_;
};

}  // namespace lumidrex::ofx
