#pragma once
// What the tool pages do alike with their parameters: declaring pages, switches and ranged
// sliders; reading values into State fields; putting a preset's values into parameters.
// A null handle is skipped everywhere.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "lumidrex/ofx/plugin/ParamHelpers.h"
#include "lumidrex/ofx/support/ImageEffect.h"
#include "lumidrex/ofx/support/Params.h"

namespace lumidrex::ofx {

// A page with its hint and three labels.
OFX::PageParamDescriptor* define_page(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                      const std::string& hint, const std::string& label,
                                      const std::string& short_label, const std::string& long_label);

// A boolean without hint on page: default, three labels, evaluated on change, not animated.
OFX::BooleanParamDescriptor* define_switch(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                           const std::string& label, const std::string& short_label,
                                           const std::string& long_label, bool default_value,
                                           OFX::PageParamDescriptor* page);

// A double slider on page over a ranged setting of the default State: its value, min and max.
template <class Range>
OFX::DoubleParamDescriptor* define_range_slider(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                                const std::string& label, const std::string& hint,
                                                OFX::PageParamDescriptor* page, const Range& range,
                                                double increment) {
  return define_double_slider(desc, name, label, hint, page, nullptr, range.value, range.min, range.max, increment,
                              true);
}

// The value at time into the value of a ranged setting or into a float, as float.
template <class Range>
void read_at(const OFX::DoubleParam* param, double time, Range& range) {
  if (param) range.value = static_cast<float>(param->getValueAtTime(time));
}
void read_at(const OFX::DoubleParam* param, double time, float& field);
void read_at(const OFX::IntParam* param, double time, std::int32_t& field);
void read_at(const OFX::BooleanParam* param, double time, bool& field);
// The current value.
void read_current(const OFX::BooleanParam* param, bool& field);
// Choice indexes from the host or a saved project may lie outside the options: they take the
// nearest option, so a record never holds an index its choice lacks.
void read_at(const OFX::ChoiceParam* param, double time, std::int32_t& field);
void read_current(const OFX::ChoiceParam* param, std::int32_t& field);

// Where a preset's values go: the parameters' defaults (a new page) or their values (a choice).
enum class PresetTarget { defaults, values };
void put(OFX::DoubleParam* param, double value, PresetTarget target);
void put(OFX::IntParam* param, int value, PresetTarget target);
void put(OFX::BooleanParam* param, bool value, PresetTarget target);
void put(OFX::ChoiceParam* param, int value, PresetTarget target);

// The handles that exist, in order.
std::vector<OFX::ValueParam*> present(std::initializer_list<OFX::ValueParam*> params);
void delete_keys(const std::vector<OFX::ValueParam*>& params);
// An Enabled switch off, when it exists.
void switch_off(OFX::BooleanParam* param);

}  // namespace lumidrex::ofx
