#pragma once
// The preset selector of a tool page on its instance: the string choice filled once from the
// tool's preset list in the bundle, the mode of each render, the secret flags of the
// parameters that only "Custom" shows, and the preset that the user's choice puts into the
// parameters. Diagnostics go to the support log.

#include <optional>
#include <string>
#include <vector>

#include "lumidrex/ofx/plugin/pages/PageParams.h"
#include "lumidrex/ofx/presets/PresetSelector.h"
#include "lumidrex/ofx/support/Params.h"

namespace lumidrex::ofx {

// The support log as the preset code's log.
PresetLog support_log();

template <class List>
class PresetChoice {
 public:
  using Item = typename List::item_type;
  using Messages = typename PresetSelector<List>::Messages;

  // param is null on the describe side and when the instance lacks the selector: the page then
  // works from its own parameters. Otherwise the tool's presets are read (once per process).
  PresetChoice(OFX::StrChoiceParam* param, Messages messages);

  // Fills the selector, once, when the instance's page is built: keys and options removed,
  // "Custom" and the offered presets appended, the default id as default and, when the value
  // is empty, as value. Returns the preset whose values become the parameter defaults, or none.
  const Item* fill();

  // The selector's value; "custom" without a selector.
  std::string value() const;
  // True when the page's own parameters drive the tool.
  bool is_custom() const;
  // Hides params unless the page is in custom mode; nothing without a selector.
  void update_visibility(const std::vector<OFX::ValueParam*>& params) const;
  // The preset whose values the parameters take after a change of name: the selector's preset
  // when name is the selector; none for other names, "Custom" or an id that names no preset.
  const Item* chosen(const std::string& name) const;
  // A user's change of name: params shown or hidden by the mode and, when name chose a preset,
  // their animation keys deleted and the preset's record handed to put.
  template <class Put>
  void follow_user_edit(const std::string& name, const std::vector<OFX::ValueParam*>& params, Put&& put) const {
    update_visibility(params);
    if (const Item* preset = chosen(name)) {
      delete_keys(params);
      put(preset->profile);
    }
  }
  // The render step: the chosen preset's record copied into state.
  PresetUse apply(State& state);

 private:
  OFX::StrChoiceParam* param_;
  std::optional<PresetSelector<List>> selector_;
};

}  // namespace lumidrex::ofx
