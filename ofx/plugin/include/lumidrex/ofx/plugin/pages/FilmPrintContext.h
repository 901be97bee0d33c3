#pragma once
// The print page ("printCorrectionGroup": print medium, exposure, contrast, colour density,
// saturation, range limiter, Enabled) and the colour head page ("colorHeadGroup": YMC filters,
// split toning, Enabled), written into State::print_options. The print media are the entries
// of the process-wide transform registry: the built-in transforms and the user's print profiles.

#include <vector>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"
#include "lumidrex/state/TransformRegistry.h"

namespace lumidrex::ofx {

class FilmPrintContext : public EffectContext {
 public:
  FilmPrintContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                   OFX::ImageEffect* instance);

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  // User edits only: the ganged colour head sliders and "Target White" of the chosen medium.
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_profiles(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  // Refills the registry from the print database and the list from a copy of the registry.
  void fill_profile_list();
  // Moves the other two colour head sliders to the value of the one named; false for other names.
  bool gang_sliders(const std::string& name, double time);

  std::vector<TransformEntry> print_profiles_;  // the registry at the last fill
  ParamTable<states::Print> params_;
  OFX::StrChoiceParam* profile_list_ = nullptr;
  OFX::PushButtonParam* download_button_ = nullptr;
  OFX::DoubleParam* iso_index_ = nullptr;
  OFX::BooleanParam* enabled_ = nullptr;
  OFX::DoubleParam* yellow_ = nullptr;
  OFX::DoubleParam* magenta_ = nullptr;
  OFX::DoubleParam* cyan_ = nullptr;
  OFX::BooleanParam* gang_ = nullptr;
  OFX::BooleanParam* color_head_enabled_ = nullptr;
};

}  // namespace lumidrex::ofx
