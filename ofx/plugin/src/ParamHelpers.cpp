/*
 * Defines OFX parameters with the settings that one kind of control shares, so callers pass only
 * what differs. Each define function creates the descriptor in params, labels it, attaches it to
 * the optional group and page, and returns it for further settings. A null group or page simply
 * leaves that link out.
 */
#include "lumidrex/ofx/plugin/ParamHelpers.h"

namespace lumidrex::ofx {
namespace {

void labels_and_hint(OFX::ParamDescriptor& param, const std::string& label, const std::string& hint) {
  // One text serves as the normal, short and long label, so a host shows the same wording
  // whichever it picks.
  param.setLabels(label, label, label);
  param.setHint(hint);
}

void place(OFX::ParamDescriptor& param, OFX::PageParamDescriptor* page, OFX::GroupParamDescriptor* group) {
  if (group) param.setParent(*group);
  if (page) page->addChild(param);
}

}  // namespace

OFX::StrChoiceParamDescriptor* define_string_choice(OFX::ParamSetDescriptor& params, const std::string& name,
                                                    const std::string& label, const std::string& hint,
                                                    OFX::PageParamDescriptor* page,
                                                    OFX::GroupParamDescriptor* group) {
  // Neither options nor a default are set here; both are left to the caller through the returned
  // descriptor.
  auto* param = params.defineStrChoiceParam(name);
  // Not animatable, so the choice holds one value for the whole clip, unlike define_choice, which
  // allows keyframes.
  param->setAnimates(false);
  param->setEvaluateOnChange(true);
  labels_and_hint(*param, label, hint);
  param->setScriptName(name);
  place(*param, page, group);
  return param;
}

OFX::ChoiceParamDescriptor* define_choice(OFX::ParamSetDescriptor& params, const std::string& name,
                                          const std::string& label, const std::string& hint,
                                          OFX::PageParamDescriptor* page, OFX::GroupParamDescriptor* group) {
  auto* param = params.defineChoiceParam(name);
  param->setAnimates(true);
  param->setEvaluateOnChange(true);
  labels_and_hint(*param, label, hint);
  if (group) param->setParent(*group);
  // Options are numbered from 0 in the order the caller appends them, so the first one becomes the
  // default.
  param->setDefault(0);
  if (page) page->addChild(*param);
  return param;
}

OFX::DoubleParamDescriptor* define_double_slider(OFX::ParamSetDescriptor& params, const std::string& name,
                                                 const std::string& label, const std::string& hint,
                                                 OFX::PageParamDescriptor* page, OFX::GroupParamDescriptor* group,
                                                 double default_value, double min, double max, double increment,
                                                 bool evaluate_on_change) {
  auto* param = params.defineDoubleParam(name);
  labels_and_hint(*param, label, hint);
  param->setDefault(default_value);
  param->setRange(min, max);
  param->setIncrement(increment);
  // The slider spans the full hard range, so no permitted value lies beyond its ends.
  param->setDisplayRange(min, max);
  param->setDoubleType(OFX::eDoubleTypeScale);
  // With false, a change of the value does not by itself make the host render again.
  param->setEvaluateOnChange(evaluate_on_change);
  place(*param, page, group);
  return param;
}

OFX::IntParamDescriptor* define_int_slider(OFX::ParamSetDescriptor& params, const std::string& name,
                                           const std::string& label, const std::string& hint,
                                           OFX::PageParamDescriptor* page, OFX::GroupParamDescriptor* group,
                                           int default_value, int min, int max, bool evaluate_on_change) {
  auto* param = params.defineIntParam(name);
  labels_and_hint(*param, label, hint);
  param->setDefault(default_value);
  param->setRange(min, max);
  param->setDisplayRange(min, max);
  param->setEvaluateOnChange(evaluate_on_change);
  place(*param, page, group);
  return param;
}

}  // namespace lumidrex::ofx
