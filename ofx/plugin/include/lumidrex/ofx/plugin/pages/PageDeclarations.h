#pragma once
// Declarations that the input, overscan, vignette, monitor, output, blur and colour-checker
// pages share beside the four helpers of ParamHelpers.h: the page, booleans, push buttons, a
// slider over a ranged setting, and the options of a choice with their own text as label.

#include <string>
#include <vector>

#include "lumidrex/ofx/plugin/ParamHelpers.h"
#include "lumidrex/ofx/support/ImageEffect.h"

namespace lumidrex::ofx::declare {

struct Labels {
  std::string label;
  std::string short_label;
  std::string long_label;
};

// A page parameter with its hint and three labels.
OFX::PageParamDescriptor* page(OFX::ImageEffectDescriptor& desc, const std::string& name, const std::string& hint,
                               const Labels& labels);

// A boolean on page with its default and labels; evaluation and animation stay the host's.
OFX::BooleanParamDescriptor* boolean(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                     const std::string& name, const Labels& labels, bool default_value);
// A switch: a boolean evaluated on change and not animated.
OFX::BooleanParamDescriptor* toggle(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                    const std::string& name, const Labels& labels, bool default_value);

// A push button on page with three equal labels and no hint.
OFX::PushButtonParamDescriptor* button(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                       const std::string& name, const std::string& label);

// A double slider over a ranged setting of the default State: its value, min and max.
template <class Range>
OFX::DoubleParamDescriptor* range_slider(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                         const std::string& name, const std::string& label, const std::string& hint,
                                         const Range& range, double increment) {
  return define_double_slider(desc, name, label, hint, page, nullptr, range.value, range.min, range.max, increment,
                              true);
}

// Appends each text as an option with itself as label (the hint gains a line per option).
void options(OFX::ChoiceParamDescriptor& choice, const std::vector<std::string>& texts);

}  // namespace lumidrex::ofx::declare
