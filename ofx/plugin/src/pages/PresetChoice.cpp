/*
 * Connects a string choice on a page to a repository of presets: fills its options, tells which
 * preset is selected and applies it to the State. The selector exists only when the parameter
 * does, so the null tests on the parameter also guard the selector. Without a parameter the choice
 * counts as custom.
 */
#include "lumidrex/ofx/plugin/pages/PresetChoice.h"

#include <utility>

#include "lumidrex/ofx/plugin/Installation.h"
#include "lumidrex/ofx/support/Log.h"

namespace lumidrex::ofx {

PresetLog support_log() {
  return [](PresetLogLevel level, const std::string& text) {
    if (level == PresetLogLevel::error) {
      // The text goes through "%s" so that a percent sign in it is not taken as a format.
      OFX::Log::error(true, "%s", text.c_str());
    } else {
      OFX::Log::warning(true, "%s", text.c_str());
    }
  };
}

template <class List>
PresetChoice<List>::PresetChoice(OFX::StrChoiceParam* param, Messages messages) : param_(param) {
  if (param_) selector_.emplace(preset_repository<List>(installation_path(), support_log()), std::move(messages),
                                support_log());
}

template <class List>
const typename PresetChoice<List>::Item* PresetChoice<List>::fill() {
  if (!param_) return nullptr;
  param_->deleteAllKeys();
  if (param_->getNOptions() > 0) param_->resetOptions();
  for (const auto& option : selector_->options()) param_->appendOption(option.id, option.label);
  param_->setDefault(selector_->default_id());
  const std::string current = param_->getValue();
  // Only an empty choice gets an initial value; a selection restored by the host stays.
  if (current.empty()) param_->setValue(selector_->initial_value(current));
  return selector_->default_item();
}

template <class List>
std::string PresetChoice<List>::value() const {
  return param_ ? param_->getValue() : std::string(custom_preset_id);
}

template <class List>
bool PresetChoice<List>::is_custom() const {
  return !param_ || selector_->is_custom(value());
}

template <class List>
void PresetChoice<List>::update_visibility(const std::vector<OFX::ValueParam*>& params) const {
  if (!param_) return;
  const bool hidden = !is_custom();
  // The parameters show only while the custom preset is selected. Entries are not tested for null.
  for (auto* param : params) param->setIsSecret(hidden);
}

template <class List>
const typename PresetChoice<List>::Item* PresetChoice<List>::chosen(const std::string& name) const {
  // Null also when the change concerns another parameter, so a page can pass on any changed name.
  if (!param_ || name != param_->getName()) return nullptr;
  return selector_->choose(value());
}

template <class List>
PresetUse PresetChoice<List>::apply(State& state) {
  return param_ ? selector_->apply(state, value()) : PresetUse::custom;
}

// The member bodies live in this source file, so each list type used elsewhere needs its
// instantiation here to link.
template class PresetChoice<states::BloomProfileList>;
template class PresetChoice<states::FilmBreathProfileList>;
template class PresetChoice<states::FilmDamageProfileList>;
template class PresetChoice<states::GateWeaveProfileList>;
template class PresetChoice<states::GrainProfileList>;
template class PresetChoice<states::HalationProfileList>;

}  // namespace lumidrex::ofx
