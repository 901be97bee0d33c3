#pragma once
// The film damage pages: "filmDamageGroup" with the preset selector and the coarse controls,
// and "filmDamageGroup / Custom" with five parameters per registered damage type (named after
// the type) and the global period, opacity and chromaticity, all shown only in "Custom".
// At every render the film damage record of the State comes from the parameters or from the
// chosen preset, with the global values, Amount Jitter and Enabled from the page.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"
#include "lumidrex/ofx/plugin/pages/PresetChoice.h"

namespace lumidrex::ofx {

class FilmDamageContext : public EffectContext {
 public:
  // The parameters of one damage type; each null when the instance lacks it.
  struct DamageTypeParams {
    OFX::IntParam* amount = nullptr;
    OFX::DoubleParam* scale = nullptr;
    OFX::DoubleParam* negative_balance = nullptr;
    OFX::DoubleParam* size_balance = nullptr;
    OFX::BooleanParam* enabled = nullptr;
  };

  FilmDamageContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                    OFX::ImageEffect* instance);
  ~FilmDamageContext() override;

  void describe(OFX::ImageEffectDescriptor& desc) override;
  // Enabled and Amount Jitter off, in the parameters and in the record.
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  // The user switching Enabled off also empties the patch cache.
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  // The preset's global and per-type values into the parameters; as values, the per-type
  // sliders lose their keys first.
  void put_preset(const states::FilmDamage& preset, PresetTarget target);

  ParamTable<states::FilmDamage> params_;
  OFX::BooleanParam* amount_jitter_ = nullptr;
  OFX::BooleanParam* enabled_ = nullptr;
  PresetChoice<states::FilmDamageProfileList> presets_;
  std::map<std::string, DamageTypeParams> damage_type_params_;  // by the type's name
  std::vector<OFX::ValueParam*> custom_params_;                 // the Custom page's parameters
};

}  // namespace lumidrex::ofx
