/*
 * Building blocks for describing a page: each defining helper creates a parameter, labels it and
 * adds it to the page, if there is one. Option lists work in two halves, with labels appended when
 * the choice is described and the chosen index turned into a value when it is read.
 */
#include "lumidrex/ofx/plugin/pages/PageParts.h"

#include <algorithm>

namespace lumidrex::ofx {

OFX::PageParamDescriptor* define_page(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                      const std::string& hint, const Labels& labels) {
  auto* page = desc.definePageParam(name);
  page->setHint(hint);
  page->setLabels(labels.label, labels.short_label, labels.long_label);
  return page;
}

OFX::BooleanParamDescriptor* define_boolean(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                            const std::string& name, const Labels& labels, bool default_value) {
  auto* param = desc.defineBooleanParam(name);
  param->setDefault(default_value);
  param->setLabels(labels.label, labels.short_label, labels.long_label);
  if (page) page->addChild(*param);
  return param;
}

OFX::BooleanParamDescriptor* define_switch(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                           const std::string& name, const Labels& labels, bool default_value) {
  auto* param = define_boolean(desc, page, name, labels, default_value);
  // What sets a switch apart from a plain boolean: changing it triggers a render, and it takes no
  // keys.
  param->setEvaluateOnChange(true);
  param->setAnimates(false);
  return param;
}

OFX::PushButtonParamDescriptor* define_button(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                              const std::string& name, const std::string& label) {
  auto* button = desc.definePushButtonParam(name);
  button->setLabels(label, label, label);
  if (page) page->addChild(*button);
  return button;
}

void append_options(OFX::ChoiceParamDescriptor& choice, const states::OptionList& list) {
  // The host reports a position in this order, which option_value() uses as an index into the
  // list's values, so labels and values must run in parallel.
  for (const auto& label : list.labels) choice.appendOption(label, label);
}

int option_value(const states::OptionList& list, int index) {
  if (list.values.empty()) return 0;
  const int last = static_cast<int>(list.values.size()) - 1;
  // An index past either end takes the nearest value: with values 5 and 9, index 4 gives 9.
  return list.values[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

}  // namespace lumidrex::ofx
