/*
 * Helpers for defining parameters, turning choice indices into usable values, and writing to or
 * clearing live parameters. The writing helpers skip null handles, so a page need not test for a
 * parameter it lacks. Deleting keys does not test, and relies on a list from which present() has
 * dropped the nulls.
 */
#include "lumidrex/ofx/plugin/pages/PageParams.h"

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

OFX::PushButtonParamDescriptor* define_button(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                              const std::string& name, const std::string& label) {
  auto* button = desc.definePushButtonParam(name);
  button->setLabels(label, label, label);
  if (page) page->addChild(*button);
  return button;
}

// Maps a choice index to the value at that position, clamping the index first. With values 10, 20
// and 30, index 7 gives 30 and index -1 gives 10; an empty list gives 0.
int option_value(const states::OptionList& list, int index) {
  if (list.values.empty()) return 0;
  const int last = static_cast<int>(list.values.size()) - 1;
  return list.values[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

int within_options(const OFX::ChoiceParam& choice, int index) {
  const int count = choice.getNOptions();
  // With four options, index 9 becomes 3. The count is tested first because std::clamp is
  // undefined when the upper bound, here -1, lies below the lower one.
  return count > 0 ? std::clamp(index, 0, count - 1) : 0;
}

namespace {

template <class P, class V>
void put_value(P* param, V value, PresetTarget target) {
  if (!param) return;
  // One or the other is written: a new default leaves setValue() uncalled, and a new value leaves
  // the default as it was.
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
  // Dereferences each entry, so the list must hold no nulls.
  for (auto* param : params) param->deleteAllKeys();
}

void switch_off(OFX::BooleanParam* param) {
  if (param) param->setValue(false);
}

}  // namespace lumidrex::ofx
