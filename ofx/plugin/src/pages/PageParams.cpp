#include "lumidrex/ofx/plugin/pages/PageParams.h"

#include <algorithm>

namespace lumidrex::ofx {
namespace {

// index within the options of choice; 0 for a choice without options.
std::int32_t within_options(const OFX::ChoiceParam& choice, int index) {
  const int count = choice.getNOptions();
  return count > 0 ? std::clamp(index, 0, count - 1) : 0;
}

}  // namespace

OFX::PageParamDescriptor* define_page(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                      const std::string& hint, const std::string& label,
                                      const std::string& short_label, const std::string& long_label) {
  auto* page = desc.definePageParam(name);
  page->setHint(hint);
  page->setLabels(label, short_label, long_label);
  return page;
}

OFX::BooleanParamDescriptor* define_switch(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                           const std::string& label, const std::string& short_label,
                                           const std::string& long_label, bool default_value,
                                           OFX::PageParamDescriptor* page) {
  auto* param = desc.defineBooleanParam(name);
  param->setDefault(default_value);
  param->setLabels(label, short_label, long_label);
  param->setEvaluateOnChange(true);
  param->setAnimates(false);
  if (page) page->addChild(*param);
  return param;
}

void read_at(const OFX::DoubleParam* param, double time, float& field) {
  if (param) field = static_cast<float>(param->getValueAtTime(time));
}

void read_at(const OFX::IntParam* param, double time, std::int32_t& field) {
  if (param) field = param->getValueAtTime(time);
}

void read_at(const OFX::BooleanParam* param, double time, bool& field) {
  if (param) field = param->getValueAtTime(time);
}

void read_current(const OFX::BooleanParam* param, bool& field) {
  if (param) field = param->getValue();
}

void read_at(const OFX::ChoiceParam* param, double time, std::int32_t& field) {
  if (param) field = within_options(*param, param->getValueAtTime(time));
}

void read_current(const OFX::ChoiceParam* param, std::int32_t& field) {
  if (param) field = within_options(*param, param->getValue());
}

namespace {

template <class P, class V>
void put_value(P* param, V value, PresetTarget target) {
  if (!param) return;
  if (target == PresetTarget::defaults) {
    param->setDefault(value);
  } else {
    param->setValue(value);
  }
}

}  // namespace

void put(OFX::DoubleParam* param, double value, PresetTarget target) { put_value(param, value, target); }
void put(OFX::IntParam* param, int value, PresetTarget target) { put_value(param, value, target); }
void put(OFX::BooleanParam* param, bool value, PresetTarget target) { put_value(param, value, target); }
void put(OFX::ChoiceParam* param, int value, PresetTarget target) { put_value(param, value, target); }

std::vector<OFX::ValueParam*> present(std::initializer_list<OFX::ValueParam*> params) {
  std::vector<OFX::ValueParam*> out;
  for (auto* param : params)
    if (param) out.push_back(param);
  return out;
}

void delete_keys(const std::vector<OFX::ValueParam*>& params) {
  for (auto* param : params) param->deleteAllKeys();
}

void switch_off(OFX::BooleanParam* param) {
  if (param) param->setValue(false);
}

}  // namespace lumidrex::ofx
