#pragma once
// Base of every tool page. A page exists in two roles: on the describe side (no instance) it
// defines its OpenFX page and parameters in describe; on the instance side it fetches the
// instance's parameters in its constructor and turns them into its records of the State.
//
// Every operation takes its own copy of a State and returns the new value; the instance keeps
// what it returns. The base operations return the State unchanged. See ofx/README.md.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "lumidrex/ofx/support/ImageEffect.h"
#include "lumidrex/ofx/support/Log.h"
#include "lumidrex/state/RangeValue.h"
#include "lumidrex/state/State.h"

namespace lumidrex::platform {
class User;
}

namespace lumidrex::ofx {

class ParamSet;

class EffectContext {
 public:
  // instance is null on the describe side.
  EffectContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                OFX::ImageEffect* instance);
  virtual ~EffectContext();
  EffectContext(const EffectContext&) = delete;
  EffectContext& operator=(const EffectContext&) = delete;

  // Defines the page's OpenFX pages and parameters (describe-in-context, under the factory lock).
  virtual void describe(OFX::ImageEffectDescriptor& desc);
  // "Disable All Tools" by the user: Enabled parameters off, byte 1 (enabled) of the records cleared.
  virtual State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name);
  // Every parameter change of the instance, whatever its name. Work that rewrites other
  // parameters runs only for a user edit (reason 0).
  virtual State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name);
  // After StockSync has exited: reload the page's profile lists.
  virtual State update_profiles(State state, const OFX::InstanceChangedArgs& args, const std::string& name);
  // Before each render: write the parameters' values at time into the page's records.
  virtual State update_state(State state, double time);

  // The State of the default constructor, built once per process and never changed: the source
  // of every default, range and reset value a page declares.
  static const State& default_state();

  // On an instance: the page's parameter table fetched and checked (ParamSet::check_read);
  // nothing for a page without one. Called once the page is made.
  void check_params();

  // Default of an Enabled boolean: the tool's bit in the default-on mask, or the State's flag.
  bool enabled_default(std::uint32_t bit, bool state_flag) const {
    return (default_on_mask_ & bit) != 0 || state_flag;
  }

  OFX::ImageEffect* instance() const { return instance_; }
  std::uint32_t tool_mask() const { return tool_mask_; }
  std::uint32_t default_on_mask() const { return default_on_mask_; }
  const std::shared_ptr<platform::User>& user() const { return user_; }

 protected:
  // The instance's parameter of that name as P (OFX::DoubleParam, OFX::BooleanParam, ...); null
  // on the describe side. A name the instance lacks raises ParamTableError (ParamTable.h).
  template <class P>
  P* fetch(const std::string& name) const;

  // A double parameter's value into a ranged setting, in the parameter's own units.
  static void write_value(RangeValue& range, double value) { range.value = static_cast<float>(value); }

  // Fills a selector of list entries (records with id and caption): option 0 "Select..." (or
  // "Deselect" once an entry is chosen), then one option per entry's caption in list order. The
  // first entry whose id equals id is chosen; without one, option 0.
  template <class List>
  static void set_current_selector_id(const std::string& id, OFX::ChoiceParam* choice, const List& list);
  // A selector holding only option 0 "Select...", its default. A host that cannot remove
  // options keeps them.
  static void clear_selector(OFX::ChoiceParam& choice);

 private:
  OFX::ImageEffect* instance_;
  std::uint32_t tool_mask_;
  std::uint32_t default_on_mask_;
  std::shared_ptr<platform::User> user_;
  ParamSet* params_ = nullptr;  // the page's table, which registers itself
  friend class ParamSet;

  [[noreturn]] void missing_param(const std::string& name) const;
};

template <class P>
P* EffectContext::fetch(const std::string& name) const {
  if (!instance_) return nullptr;
  if (!instance_->paramExists(name)) missing_param(name);
  if constexpr (std::is_same_v<P, OFX::DoubleParam>) return instance_->fetchDoubleParam(name);
  else if constexpr (std::is_same_v<P, OFX::Double2DParam>) return instance_->fetchDouble2DParam(name);
  else if constexpr (std::is_same_v<P, OFX::IntParam>) return instance_->fetchIntParam(name);
  else if constexpr (std::is_same_v<P, OFX::BooleanParam>) return instance_->fetchBooleanParam(name);
  else if constexpr (std::is_same_v<P, OFX::ChoiceParam>) return instance_->fetchChoiceParam(name);
  else if constexpr (std::is_same_v<P, OFX::StrChoiceParam>) return instance_->fetchStrChoiceParam(name);
  else if constexpr (std::is_same_v<P, OFX::StringParam>) return instance_->fetchStringParam(name);
  else if constexpr (std::is_same_v<P, OFX::PushButtonParam>) return instance_->fetchPushButtonParam(name);
  else if constexpr (std::is_same_v<P, OFX::GroupParam>) return instance_->fetchGroupParam(name);
  else if constexpr (std::is_same_v<P, OFX::PageParam>) return instance_->fetchPageParam(name);
  else static_assert(!sizeof(P), "not a parameter type");
}

template <class List>
void EffectContext::set_current_selector_id(const std::string& id, OFX::ChoiceParam* choice, const List& list) {
  if (!choice) return;
  clear_selector(*choice);
  OFX::Log::print(" *** EffectContext::set_current_selector_id id= %s ", id.c_str());
  int chosen = 0;
  int index = 0;
  for (const auto& entry : list) {
    choice->appendOption(entry.caption);
    ++index;
    if (chosen == 0 && entry.id == id) chosen = index;
  }
  choice->setValue(chosen);
  choice->setOption(0, chosen != 0 && !id.empty() ? "Deselect" : "Select...");
}

}  // namespace lumidrex::ofx
