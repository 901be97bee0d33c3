#pragma once
// The four ways the pages declare parameters, so that every page follows one set of rules for
// labels, hints, animation, evaluation on change and page membership. Each defines the
// parameter under its script name and returns its descriptor for further settings (options, a
// default, flags). page and group may be null: the parameter then joins no page or no group.
// Booleans, pages and push buttons are declared directly (see ofx/README.md).

#include <string>

#include "lumidrex/ofx/support/ParamDescriptors.h"

namespace lumidrex::ofx {

// Not animated, evaluated on change, the three labels equal, hint, script name, parent, page.
// The caller appends the options (enumeration text, shown text) and sets the default.
OFX::StrChoiceParamDescriptor* define_string_choice(OFX::ParamSetDescriptor& params, const std::string& name,
                                                    const std::string& label, const std::string& hint,
                                                    OFX::PageParamDescriptor* page,
                                                    OFX::GroupParamDescriptor* group);

// Animated, evaluated on change, the three labels equal, hint, parent, default option 0, page.
// The script name stays the host's default, the name.
OFX::ChoiceParamDescriptor* define_choice(OFX::ParamSetDescriptor& params, const std::string& name,
                                          const std::string& label, const std::string& hint,
                                          OFX::PageParamDescriptor* page, OFX::GroupParamDescriptor* group);

// A scale slider whose display range is its range; animates (the OpenFX default).
OFX::DoubleParamDescriptor* define_double_slider(OFX::ParamSetDescriptor& params, const std::string& name,
                                                 const std::string& label, const std::string& hint,
                                                 OFX::PageParamDescriptor* page, OFX::GroupParamDescriptor* group,
                                                 double default_value, double min, double max, double increment,
                                                 bool evaluate_on_change);

// As the double slider, without increment and double type.
OFX::IntParamDescriptor* define_int_slider(OFX::ParamSetDescriptor& params, const std::string& name,
                                           const std::string& label, const std::string& hint,
                                           OFX::PageParamDescriptor* page, OFX::GroupParamDescriptor* group,
                                           int default_value, int min, int max, bool evaluate_on_change);

}  // namespace lumidrex::ofx
