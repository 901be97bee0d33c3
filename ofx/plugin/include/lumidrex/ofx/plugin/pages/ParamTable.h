#pragma once
// One table per tool page of the parameters it declares: name, labels, hint, range, default and
// the record field each one writes. describe declares the table, the instance's page fetches
// it, a preset goes into the parameters and update_state reads them back through it.
//
// On an instance the table is strict, so a misspelt name cannot leave a parameter unread:
// ParamTableError is raised while the instance is made for a parameter of the table that the
// instance lacks, for a name the page asks for that the table lacks, and for a parameter that
// neither writes a record field nor was taken by the page (see check_read).

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "lumidrex/ofx/plugin/pages/PageParams.h"
#include "lumidrex/ofx/presets/PresetSelector.h"
#include "lumidrex/ofx/support/ImageEffect.h"
#include "lumidrex/state/OptionLists.h"
#include "lumidrex/state/RecordBounds.h"

namespace lumidrex::ofx {

class EffectContext;

class ParamTableError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

enum class ParamType { page, double_slider, int_slider, boolean, choice, string_choice, push_button, string, integer,
                       double_2d };

// When update_state reads a parameter into its field: at every render, only while "Custom" is
// chosen, or unless the chosen preset could not be found.
enum class ReadWhen { always, custom, unless_failed };

// What describe declares for one parameter, and how the instance's page takes it.
struct ParamSpec {
  ParamType type = ParamType::double_slider;
  std::string name;
  Labels labels;
  std::string hint;
  std::size_t page = 0;   // the table's page the parameter joins, counted among its pages
  bool declared = true;   // the build has it (its tool bits are in the tool mask)
  bool own = true;        // false: another page declares it; this one only fetches it
  bool fetched = true;    // false: declared for the host only, never fetched or read
  double value = 0;       // default; booleans 0 or 1, choices the option index
  double min = 0, max = 0, increment = 0;
  std::optional<bool> animates, evaluate_on_change, enabled;
  bool secret = false;
  std::vector<std::pair<std::string, std::string>> options;  // choices: (option, label)
  // A declaration of the page's own, in place of the type's.
  std::function<void(OFX::ImageEffectDescriptor&, OFX::PageParamDescriptor*)> define;
};

// The declarations, the instance's handles and the checks; ParamTable adds the record fields.
class ParamSet {
 public:
  // The table of page (a member of it), which checks it once the instance has made it; owner
  // names the page in errors.
  ParamSet(EffectContext& page, std::string owner);
  virtual ~ParamSet();
  ParamSet(const ParamSet&) = delete;
  ParamSet& operator=(const ParamSet&) = delete;

  // Declares the table's pages and parameters that the build has, in table order.
  void describe(OFX::ImageEffectDescriptor& desc) const;

  // The handle of a parameter that the page uses itself, as P; null on the describe side and
  // where the build lacks it. A name the table lacks raises ParamTableError.
  template <class P>
  P* take(const std::string& name) {
    OFX::Param* param = handle(name, true);
    if (!param) return nullptr;
    auto* typed = dynamic_cast<P*>(param);
    if (!typed) throw ParamTableError(owner_ + ": parameter \"" + name + "\" taken as another type");
    return typed;
  }

  // On an instance: every parameter fetched (once) and each one read into a record field or
  // taken by the page; otherwise ParamTableError. Called when the instance has made the page.
  void check_read();

  const std::vector<ParamSpec>& specs() const { return specs_; }

 protected:
  virtual bool writes_field(std::size_t index) const = 0;
  // Fetches every parameter of the table on an instance, once.
  void fetch_all();
  OFX::Param* handle_at(std::size_t index);
  OFX::Param* handle(const std::string& name, bool take);

  std::string owner_;
  OFX::ImageEffect* instance_;
  std::vector<ParamSpec> specs_;

 private:
  std::vector<OFX::Param*> handles_;
  std::vector<bool> taken_;
  bool fetched_ = false;
};

// A field of Record that a parameter writes, and the value it holds: from a member pointer or
// an accessor (a function of the record returning a reference to the field). A ranged field
// (with value, min and max) is written and read through its value.
template <class Record>
struct RecordField {
  std::function<void(Record&, double)> write;
  std::function<double(const Record&)> read;

  RecordField() = default;
  template <class Access>
    requires std::is_invocable_v<Access, const Record&>
  RecordField(Access access)  // NOLINT(google-explicit-constructor)
      : write([access](Record& record, double value) { assign(std::invoke(access, record), value); }),
        read([access](const Record& record) { return number(std::invoke(access, record)); }) {}
  RecordField(std::function<void(Record&, double)> write_to, std::function<double(const Record&)> read_from)
      : write(std::move(write_to)), read(std::move(read_from)) {}

  explicit operator bool() const { return static_cast<bool>(write); }

  template <class T>
  static void assign(T& field, double value) {
    if constexpr (requires { field.value; }) field.value = static_cast<float>(value);
    else if constexpr (std::is_same_v<T, bool>) field = value != 0;
    else field = static_cast<T>(value);
  }
  template <class T>
  static double number(const T& field) {
    if constexpr (requires { field.value; }) return field.value;
    else return static_cast<double>(field);
  }
};

// The value of a double, integer, boolean or choice parameter as a number, at time or
// current. A choice's index outside its options takes the nearest option and, with values,
// becomes the list's value for it.
double read_number(const OFX::Param& param, ParamType type, bool at_time, double time,
                   const states::OptionList* values);
// A number into such a parameter, as default or as value.
void put_number(OFX::Param& param, ParamType type, double value, PresetTarget target);

using states::Bounds;

template <class Record>
class ParamTable : public ParamSet {
 public:
  // How a parameter goes into its field.
  struct Binding {
    RecordField<Record> field;
    bool at_time = true;  // false: the current value, not followed per frame
    ReadWhen when = ReadWhen::always;
    bool preset_driven = false;    // hidden while a preset is chosen
    bool from_preset = false;      // a chosen preset puts its value in
    bool zero_when_absent = false; // a build without it writes 0 (false)
    const states::OptionList* values = nullptr;  // choices: the index's value in the list
  };

  // The entry just added, for its further settings.
  class Entry {
   public:
    Entry(ParamTable& table, std::size_t index) : table_(table), index_(index) {}
    Entry& on(std::size_t page) { return spec().page = page, *this; }
    Entry& when(bool declared) { return spec().declared = declared, *this; }
    Entry& declared_only() { return spec().fetched = false, *this; }
    Entry& default_value(double value) { return spec().value = value, *this; }
    Entry& secret(bool secret = true) { return spec().secret = secret, *this; }
    Entry& animates(bool animates) { return spec().animates = animates, *this; }
    Entry& evaluate_on_change(bool evaluate) { return spec().evaluate_on_change = evaluate, *this; }
    Entry& enabled(bool enabled) { return spec().enabled = enabled, *this; }
    Entry& hint(std::string hint) { return spec().hint = std::move(hint), *this; }
    Entry& options(const states::OptionList& list) {
      for (const auto& label : list.labels) spec().options.emplace_back(label, label);
      if (!list.values.empty()) binding().values = &list;
      return *this;
    }
    // Options with labels of their own: (option, label).
    Entry& labelled_options(std::vector<std::pair<std::string, std::string>> options) {
      return spec().options = std::move(options), *this;
    }
    Entry& current() { return binding().at_time = false, *this; }
    Entry& read_when(ReadWhen when) { return binding().when = when, *this; }
    // Shown and read only while "Custom" is chosen.
    Entry& custom() { return binding().preset_driven = true, read_when(ReadWhen::custom); }
    Entry& preset_driven() { return binding().preset_driven = true, *this; }
    Entry& from_preset() { return binding().from_preset = true, *this; }
    Entry& zero_when_absent() { return binding().zero_when_absent = true, *this; }

   private:
    ParamSpec& spec() { return table_.specs_[index_]; }
    Binding& binding() { return table_.bindings_[index_]; }
    ParamTable& table_;
    std::size_t index_;
  };

  // defaults: the record of the default State that gives defaults and ranges; build adds the
  // entries in declaration order.
  ParamTable(EffectContext& page, std::string owner, const Record& defaults,
             const std::function<void(ParamTable&)>& build)
      : ParamSet(page, std::move(owner)), defaults_(defaults) {
    build(*this);
  }

  const Record& defaults() const { return defaults_; }

  Entry page(std::string name, std::string hint, Labels labels) {
    return add({.type = ParamType::page, .name = std::move(name), .labels = std::move(labels),
                .hint = std::move(hint)});
  }
  // A slider over a ranged field: its default, min and max are the default record's.
  template <class Access>
    requires std::is_invocable_v<Access, const Record&>
  Entry slider(std::string name, const std::string& label, std::string hint, Access access, double increment) {
    const auto& range = std::invoke(access, defaults_);
    return slider(std::move(name), label, std::move(hint), RecordField<Record>(access), Bounds{range.min, range.max},
                  increment);
  }
  // A slider over a ranged value of its own, written by the page.
  template <class Range>
    requires requires(const Range& r) { r.value + r.min + r.max; }
  Entry slider(std::string name, const std::string& label, std::string hint, const Range& range, double increment) {
    return slider(std::move(name), label, std::move(hint), {}, Bounds{range.min, range.max}, increment)
        .default_value(range.value);
  }
  // A slider whose default is the field's in the default record, over bounds.
  Entry slider(std::string name, const std::string& label, std::string hint, RecordField<Record> field, Bounds bounds,
               double increment) {
    const double value = field ? field.read(defaults_) : 0;
    return add({.name = std::move(name), .labels = {label, label, label}, .hint = std::move(hint), .value = value,
                .min = bounds.min, .max = bounds.max, .increment = increment},
               {.field = std::move(field)});
  }
  Entry int_slider(std::string name, const std::string& label, std::string hint, RecordField<Record> field,
                   Bounds bounds) {
    const double value = field ? field.read(defaults_) : 0;
    return add({.type = ParamType::int_slider, .name = std::move(name), .labels = {label, label, label},
                .hint = std::move(hint), .value = value, .min = bounds.min, .max = bounds.max},
               {.field = std::move(field)});
  }
  // A boolean; as declared, it animates and is evaluated on change as the host's defaults say.
  Entry boolean(std::string name, Labels labels, RecordField<Record> field, bool value) {
    return add({.type = ParamType::boolean, .name = std::move(name), .labels = std::move(labels),
                .value = value ? 1.0 : 0.0},
               {.field = std::move(field)});
  }
  // A boolean evaluated on change and not animated.
  Entry toggle(std::string name, Labels labels, RecordField<Record> field, bool value) {
    return boolean(std::move(name), std::move(labels), std::move(field), value)
        .evaluate_on_change(true)
        .animates(false);
  }
  // A choice (animated and evaluated on change unless set otherwise); its default is the field's.
  Entry choice(std::string name, const std::string& label, std::string hint, RecordField<Record> field) {
    const double value = field ? field.read(defaults_) : 0;
    return add({.type = ParamType::choice, .name = std::move(name), .labels = {label, label, label},
                .hint = std::move(hint), .value = value},
               {.field = std::move(field)});
  }
  Entry string_choice(std::string name, const std::string& label, std::string hint) {
    return add({.type = ParamType::string_choice, .name = std::move(name), .labels = {label, label, label},
                .hint = std::move(hint)});
  }
  Entry button(std::string name, const std::string& label) {
    return add({.type = ParamType::push_button, .name = std::move(name), .labels = {label, label, label}});
  }
  // A parameter the page declares itself with define.
  Entry own(std::string name, ParamType type,
            std::function<void(OFX::ImageEffectDescriptor&, OFX::PageParamDescriptor*)> define) {
    return add({.type = type, .name = std::move(name), .define = std::move(define)});
  }
  // A parameter of another page that this one reads.
  Entry foreign(std::string name, ParamType type) { return add({.type = type, .name = std::move(name), .own = false}); }

  // The parameters' values at time (or current) into their fields of record; use says which
  // parameters the preset selector left to the page.
  void read(Record& record, double time, PresetUse use = PresetUse::custom) {
    for (std::size_t i = 0; i < specs_.size(); ++i) {
      const Binding& b = bindings_[i];
      if (!b.field || !reads(b.when, use)) continue;
      if (!specs_[i].declared) {
        if (b.zero_when_absent) b.field.write(record, 0);
        continue;
      }
      if (!specs_[i].fetched) continue;
      if (OFX::Param* param = handle_at(i)) b.field.write(record, value_of(*param, specs_[i].type, b, time));
    }
  }
  // The preset's values into the parameters that take them, as defaults or as values.
  void put(const Record& preset, PresetTarget target) {
    for (std::size_t i = 0; i < specs_.size(); ++i) {
      const Binding& b = bindings_[i];
      if (!b.from_preset || !specs_[i].declared || !specs_[i].fetched) continue;
      if (OFX::Param* param = handle_at(i)) put_number(*param, specs_[i].type, b.field.read(preset), target);
    }
  }
  // The handles of the parameters shown only in "Custom", in table order.
  std::vector<OFX::ValueParam*> preset_driven() {
    std::vector<OFX::ValueParam*> out;
    for (std::size_t i = 0; i < specs_.size(); ++i) {
      if (!bindings_[i].preset_driven || !specs_[i].declared || !specs_[i].fetched) continue;
      if (auto* param = dynamic_cast<OFX::ValueParam*>(handle_at(i))) out.push_back(param);
    }
    return out;
  }

 private:
  Entry add(ParamSpec spec, Binding binding = {}) {
    specs_.push_back(std::move(spec));
    bindings_.push_back(std::move(binding));
    return Entry(*this, specs_.size() - 1);
  }
  bool writes_field(std::size_t index) const override { return static_cast<bool>(bindings_[index].field); }

  static bool reads(ReadWhen when, PresetUse use) {
    switch (when) {
      case ReadWhen::always: return true;
      case ReadWhen::custom: return use == PresetUse::custom;
      case ReadWhen::unless_failed: return use != PresetUse::failed;
    }
    return false;
  }
  static double value_of(const OFX::Param& param, ParamType type, const Binding& b, double time) {
    return read_number(param, type, b.at_time, time, b.values);
  }

  const Record& defaults_;
  std::vector<Binding> bindings_;
};

}  // namespace lumidrex::ofx
