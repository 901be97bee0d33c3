/*
 * Thin wrappers that define host parameters on a descriptor, label them and place them on a page,
 * handing the new descriptor back so that the caller can set it up further.
 */
#include "lumidrex/ofx/plugin/pages/PageDeclarations.h"

namespace lumidrex::ofx::declare {

OFX::PageParamDescriptor* page(OFX::ImageEffectDescriptor& desc, const std::string& name, const std::string& hint,
                               const Labels& labels) {
  auto* page = desc.definePageParam(name);
  page->setHint(hint);
  page->setLabels(labels.label, labels.short_label, labels.long_label);
  return page;
}

OFX::BooleanParamDescriptor* boolean(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                     const std::string& name, const Labels& labels, bool default_value) {
  auto* param = desc.defineBooleanParam(name);
  param->setDefault(default_value);
  param->setLabels(labels.label, labels.short_label, labels.long_label);
  // A null page leaves the parameter defined but on no page.
  if (page) page->addChild(*param);
  return param;
}

OFX::BooleanParamDescriptor* toggle(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                    const std::string& name, const Labels& labels, bool default_value) {
  auto* param = boolean(desc, page, name, labels, default_value);
  // A change asks the host to render again, and without animation the toggle holds one value for
  // the whole clip.
  param->setEvaluateOnChange(true);
  param->setAnimates(false);
  return param;
}

OFX::PushButtonParamDescriptor* button(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                       const std::string& name, const std::string& label) {
  auto* param = desc.definePushButtonParam(name);
  param->setLabels(label, label, label);
  if (page) page->addChild(*param);
  return param;
}

void options(OFX::ChoiceParamDescriptor& choice, const std::vector<std::string>& texts) {
  // The order of the texts matters: a choice's value is the position of its option, so picking the
  // third text reads back as 2.
  for (const auto& text : texts) choice.appendOption(text, text);
}

}  // namespace lumidrex::ofx::declare
