#pragma once
// Declarations the tool pages share beside the four helpers of ParamHelpers.h: the page itself,
// booleans, push buttons and the options of a choice; and the value of a host's choice index.

#include <string>

#include "lumidrex/ofx/support/ImageEffect.h"
#include "lumidrex/state/OptionLists.h"

namespace lumidrex::ofx {

struct Labels {
  std::string label;
  std::string short_label;
  std::string long_label;
};

// A page parameter with its hint and three labels.
OFX::PageParamDescriptor* define_page(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                      const std::string& hint, const Labels& labels);

// A boolean with its default and labels, on the page; no flag of its own.
OFX::BooleanParamDescriptor* define_boolean(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                            const std::string& name, const Labels& labels, bool default_value);
// A switch: a boolean evaluated on change and not animated.
OFX::BooleanParamDescriptor* define_switch(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                           const std::string& name, const Labels& labels, bool default_value);

// A push button with three equal labels, on the page.
OFX::PushButtonParamDescriptor* define_button(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                              const std::string& name, const std::string& label);

// Appends every label of the list as option and as its label.
void append_options(OFX::ChoiceParamDescriptor& choice, const states::OptionList& list);

// The list's value for a choice index from the host; an index outside the list takes the
// nearest end, so a record never holds a value the list lacks.
int option_value(const states::OptionList& list, int index);

}  // namespace lumidrex::ofx
