#pragma once
// Host-side parameters: a descriptor's or an instance's property set, the static value and
// the animation keys. Doubles interpolate linearly between keys, integers interpolate and
// round, the other types hold the value of the key at or before the time.

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lumidrex/ofx/api/Param.h"
#include "lumidrex/ofxhost/PropertySet.h"

namespace lumidrex::ofxhost {

class Effect;

// One value of any parameter type: numbers for the numeric types (booleans and choices as
// 0/1 and indexes), text for strings and string choices.
struct ParamValue {
  std::array<double, 2> n{0, 0};
  std::string s;
  bool operator==(const ParamValue&) const = default;
};

class Param {
 public:
  // A descriptor defined by the plug-in; the properties get the type's defaults.
  Param(Effect& owner, std::string name, std::string type);
  // An instance made from a descriptor; the value starts at the default.
  Param(Effect& owner, const Param& descriptor);
  ~Param();
  Param(const Param&) = delete;
  Param& operator=(const Param&) = delete;

  static Param* from(OfxParamHandle handle);
  OfxParamHandle handle() { return reinterpret_cast<OfxParamHandle>(this); }

  Effect& owner() { return owner_; }
  const std::string& name() const { return name_; }
  const std::string& type() const { return type_; }
  PropertySet& props() { return props_; }
  const PropertySet& props() const { return props_; }
  // 1 or 2 numbers, 0 for text and for parameters without a value.
  int dimension() const;
  bool is_text() const;
  bool has_value() const;
  bool is_integer() const;

  ParamValue default_value() const;
  ParamValue value_at(double time) const;
  std::vector<double> key_times() const;
  // Each returns true when it changed the value or the keys.
  bool set_static(const ParamValue& value);
  bool set_key(double time, const ParamValue& value);
  // Without keys the static value changes; with keys the key at that time.
  bool set_current(double time, const ParamValue& value);
  bool delete_key(double time);
  // The value at the current time stays as the static value.
  bool delete_all_keys(double current_time);

 private:
  void refresh_animating();

  Effect& owner_;
  std::string name_;
  std::string type_;
  PropertySet props_;
  mutable std::mutex mutex_;
  ParamValue value_;
  std::map<double, ParamValue> keys_;
};

// True when the host can define a parameter of that type.
bool is_supported_param_type(const std::string& type);

}  // namespace lumidrex::ofxhost
