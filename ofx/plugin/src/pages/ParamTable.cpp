/*
 * Turns a page's table of parameter specs into host parameters, and later into live handles and
 * numbers. Describing walks the specs in order and defines those that belong to the page. On an
 * instance, handles are fetched once, on first use, into a list that runs parallel to the specs,
 * next to flags for the ones a page took for itself. A final check uses both to reject a parameter
 * that was fetched but serves nothing. The number helpers give the numeric and on/off parameter
 * types one common form, a double.
 */
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

#include <algorithm>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/ParamHelpers.h"

namespace lumidrex::ofx {
namespace {

// There is no default label, so a compiler that checks switches over enums can point out a type
// that is not handled.
OFX::Param* fetch_typed(OFX::ImageEffect& instance, const std::string& name, ParamType type) {
  switch (type) {
    case ParamType::page: return nullptr;
    case ParamType::double_slider: return instance.fetchDoubleParam(name);
    // Slider or plain field, both are integer parameters to the host and are fetched alike.
    case ParamType::int_slider:
    case ParamType::integer: return instance.fetchIntParam(name);
    case ParamType::boolean: return instance.fetchBooleanParam(name);
    case ParamType::choice: return instance.fetchChoiceParam(name);
    case ParamType::string_choice: return instance.fetchStrChoiceParam(name);
    case ParamType::push_button: return instance.fetchPushButtonParam(name);
    case ParamType::string: return instance.fetchStringParam(name);
    case ParamType::double_2d: return instance.fetchDouble2DParam(name);
  }
  return nullptr;
}

void define_param(OFX::ImageEffectDescriptor& desc, const ParamSpec& s, OFX::PageParamDescriptor* page) {
  // A spec with its own define function is left wholly to it; the flags below, such as secret, are
  // not applied on top.
  if (s.define) {
    s.define(desc, page);
    return;
  }
  switch (s.type) {
    case ParamType::double_slider: {
      auto* param = define_double_slider(desc, s.name, s.labels.label, s.hint, page, nullptr, s.value, s.min, s.max,
                                         s.increment, true);
      if (s.secret) param->setIsSecret(true);
      return;
    }
    case ParamType::int_slider: {
      auto* param = define_int_slider(desc, s.name, s.labels.label, s.hint, page, nullptr, static_cast<int>(s.value),
                                      static_cast<int>(s.min), static_cast<int>(s.max), true);
      if (s.secret) param->setIsSecret(true);
      return;
    }
    case ParamType::boolean: {
      auto* param = define_boolean(desc, page, s.name, s.labels, s.value != 0);
      // The optional settings are passed on only when the spec gives them; otherwise the parameter
      // keeps what it was defined with.
      if (s.evaluate_on_change) param->setEvaluateOnChange(*s.evaluate_on_change);
      if (s.animates) param->setAnimates(*s.animates);
      if (s.secret) param->setIsSecret(true);
      return;
    }
    case ParamType::choice: {
      auto* param = define_choice(desc, s.name, s.labels.label, s.hint, page, nullptr);
      // The default is an index into the options appended below, not one of their values.
      param->setDefault(static_cast<int>(s.value));
      if (s.evaluate_on_change) param->setEvaluateOnChange(*s.evaluate_on_change);
      if (s.animates) param->setAnimates(*s.animates);
      if (s.enabled) param->setEnabled(*s.enabled);
      for (const auto& [option, label] : s.options) param->appendOption(option, label);
      return;
    }
    case ParamType::string_choice:
      // No options or default are given here; the page fills them on the instance.
      define_string_choice(desc, s.name, s.labels.label, s.hint, page, nullptr);
      return;
    case ParamType::push_button: {
      auto* button = define_button(desc, page, s.name, s.labels.label);
      if (s.secret) button->setIsSecret(true);
      if (!s.hint.empty()) button->setHint(s.hint);
      return;
    }
    // These types have no general definition here and need a define function in the spec. Pages do
    // not get this far, as describe() handles them itself.
    case ParamType::page:
    case ParamType::string:
    case ParamType::integer:
    case ParamType::double_2d:
      throw ParamTableError("parameter \"" + s.name + "\" needs a declaration of its page's own");
  }
}

}  // namespace

ParamSet::ParamSet(EffectContext& page, std::string owner) : owner_(std::move(owner)), instance_(page.instance()) {
  // The page keeps this address, so the set must not move while the page uses it.
  page.params_ = this;
}

ParamSet::~ParamSet() = default;

void ParamSet::describe(OFX::ImageEffectDescriptor& desc) const {
  std::vector<OFX::PageParamDescriptor*> pages;
  for (const ParamSpec& s : specs_) {
    if (s.type == ParamType::page) {
      // An undeclared page still takes a slot, as null, because specs refer to pages by position.
      // If the first of two pages is undeclared, a parameter with page 1 still finds the second.
      pages.push_back(s.declared ? define_page(desc, s.name, s.hint, s.labels) : nullptr);
      continue;
    }
    // A parameter that is not the page's own is skipped, since OFX does not allow a name to be
    // defined twice on one effect.
    if (!s.declared || !s.own) continue;
    // Pages are collected during the same walk, so a page's spec has to stand before its
    // parameters: page 1 with only one page seen so far throws.
    if (s.page >= pages.size()) throw ParamTableError(owner_ + ": parameter \"" + s.name + "\" precedes its page");
    define_param(desc, s, pages[s.page]);
  }
}

void ParamSet::fetch_all() {
  if (fetched_) return;
  fetched_ = true;
  // Both lists are sized even without an instance, so that every spec index is valid and simply
  // yields null. The table has to be complete by now, as a spec added later would have no slot.
  handles_.assign(specs_.size(), nullptr);
  taken_.assign(specs_.size(), false);
  if (!instance_) return;
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    const ParamSpec& s = specs_[i];
    if (s.type == ParamType::page || !s.declared || !s.fetched) continue;
    // Asked first so that the error can name the page and the parameter.
    if (!instance_->paramExists(s.name))
      throw ParamTableError(owner_ + ": the instance has no parameter \"" + s.name + "\"");
    handles_[i] = fetch_typed(*instance_, s.name, s.type);
  }
}

OFX::Param* ParamSet::handle_at(std::size_t index) {
  fetch_all();
  return handles_[index];
}

OFX::Param* ParamSet::handle(const std::string& name, bool take) {
  const auto found = std::find_if(specs_.begin(), specs_.end(), [&](const ParamSpec& s) { return s.name == name; });
  // Thrown with or without an instance. A name that is in the table but is undeclared or not
  // fetched gives null instead.
  if (found == specs_.end()) throw ParamTableError(owner_ + ": no parameter \"" + name + "\" in the page's table");
  const auto index = static_cast<std::size_t>(found - specs_.begin());
  OFX::Param* param = handle_at(index);
  // Marks the parameter as the page's own business, which satisfies check_read().
  if (take) taken_[index] = true;
  return param;
}

// Makes sure that each fetched parameter either writes a field or was taken by the page. It has to
// run after the page has taken its handles, or those would be reported as unread.
void ParamSet::check_read() {
  fetch_all();
  if (!instance_) return;
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    const ParamSpec& s = specs_[i];
    if (s.type == ParamType::page || !s.declared || !s.fetched) continue;
    if (!writes_field(i) && !taken_[i])
      throw ParamTableError(owner_ + ": parameter \"" + s.name + "\" is neither read nor taken");
  }
}

// The casts are unchecked, so type must be the one the handle was fetched with. With at_time off,
// time is ignored and the current value is read.
double read_number(const OFX::Param& param, ParamType type, bool at_time, double time,
                   const states::OptionList* values) {
  switch (type) {
    case ParamType::double_slider: {
      const auto& p = static_cast<const OFX::DoubleParam&>(param);
      return at_time ? p.getValueAtTime(time) : p.getValue();
    }
    case ParamType::int_slider:
    case ParamType::integer: {
      const auto& p = static_cast<const OFX::IntParam&>(param);
      return at_time ? p.getValueAtTime(time) : p.getValue();
    }
    case ParamType::boolean: {
      const auto& p = static_cast<const OFX::BooleanParam&>(param);
      return (at_time ? p.getValueAtTime(time) : p.getValue()) ? 1 : 0;
    }
    case ParamType::choice: {
      const auto& p = static_cast<const OFX::ChoiceParam&>(param);
      const int index = at_time ? p.getValueAtTime(time) : p.getValue();
      // With a list the result is an option's value, without one a clamped index. Index 5 gives 8
      // for values 2, 4, 8, but gives 2 for a choice with three options and no list.
      return values ? option_value(*values, index) : within_options(p, index);
    }
    default:
      throw ParamTableError("parameter \"" + param.getName() + "\" has no number to read");
  }
}

// Writes a number as the parameter's value or default. Integers drop the fraction, so 2.9 becomes
// 2, and a non-zero number switches a boolean on. A choice takes the number as an index; option
// values are not mapped back as read_number() maps them forward.
void put_number(OFX::Param& param, ParamType type, double value, PresetTarget target) {
  switch (type) {
    case ParamType::double_slider: return put(&static_cast<OFX::DoubleParam&>(param), value, target);
    case ParamType::int_slider:
    case ParamType::integer: return put(&static_cast<OFX::IntParam&>(param), static_cast<int>(value), target);
    case ParamType::boolean: return put(&static_cast<OFX::BooleanParam&>(param), value != 0, target);
    case ParamType::choice: return put(&static_cast<OFX::ChoiceParam&>(param), static_cast<int>(value), target);
    default: throw ParamTableError("parameter \"" + param.getName() + "\" takes no number");
  }
}

}  // namespace lumidrex::ofx
