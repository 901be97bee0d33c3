#pragma once
// What the tool pages share for their parameters beside the four declarations of
// ParamHelpers.h: the page itself, booleans and push buttons; the options of a choice and the
// value of a host's choice index; putting a preset's values into parameters; the handles that
// exist, and switching an Enabled box off. A null handle is skipped everywhere.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "lumidrex/ofx/support/ImageEffect.h"
#include "lumidrex/ofx/support/Params.h"
#include "lumidrex/state/OptionLists.h"

namespace lumidrex::ofx {

struct Labels {
  std::string label;
  std::string short_label;
  std::string long_label;

  // The three labels alike.
  static Labels of(const std::string& label) { return {label, label, label}; }
};

// A page parameter with its hint and three labels.
OFX::PageParamDescriptor* define_page(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                      const std::string& hint, const Labels& labels);

// A boolean with its default and labels, on the page; no flag of its own.
OFX::BooleanParamDescriptor* define_boolean(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                            const std::string& name, const Labels& labels, bool default_value);

// A push button with three equal labels, on the page.
OFX::PushButtonParamDescriptor* define_button(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                              const std::string& name, const std::string& label);

// The list's value for a choice index from the host; an index outside the list takes the
// nearest end, so a record never holds a value the list lacks.
int option_value(const states::OptionList& list, int index);
// index within the options of choice (the nearest option); 0 for a choice without options.
int within_options(const OFX::ChoiceParam& choice, int index);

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
