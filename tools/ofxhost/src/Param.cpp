/*
 * Implements one effect parameter: its property set, its static value and its animation keys. A
 * descriptor declares properties by type; an instance copies them from the descriptor and starts
 * from the default found there. value_at reads the static value while there are no keys and the
 * keys otherwise, and set_current follows the same split. Values and keys are guarded by mutex_,
 * and changes to the keys end in refresh_animating so the animating property matches. Each object
 * is registered in Live, which is how from checks a plug-in's handle.
 */
#include "lumidrex/ofxhost/Param.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "Live.h"
#include "lumidrex/ofxhost/Effect.h"

namespace lumidrex::ofxhost {
namespace {

bool one_of(const std::string& type, std::initializer_list<const char*> types) {
  for (const char* t : types)
    if (type == t) return true;
  return false;
}

// Counts numeric components. Zero covers text as well as groups, pages and push buttons, so
// has_value must test for text separately.
int dimension_of(const std::string& type) {
  if (type == kOfxParamTypeDouble2D) return 2;
  if (one_of(type, {kOfxParamTypeInteger, kOfxParamTypeDouble, kOfxParamTypeBoolean, kOfxParamTypeChoice}))
    return 1;
  return 0;
}

// The properties of a parameter descriptor of that type, with the standard's defaults.
void declare(PropertySet& p, const std::string& name, const std::string& type, bool overlay_handles) {
  p.add_string(kOfxPropType, 1, {kOfxTypeParameter});
  p.add_string(kOfxPropName, 1, {name});
  p.add_string(kOfxParamPropType, 1, {type});
  p.add_string(kOfxPropLabel, 1, {name});
  p.add_string(kOfxPropShortLabel, 1, {name});
  p.add_string(kOfxPropLongLabel, 1, {name});
  p.follow(kOfxPropShortLabel, kOfxPropLabel);
  p.follow(kOfxPropLongLabel, kOfxPropLabel);
  p.add_string(kOfxParamPropHint, 1, {""});
  p.add_string(kOfxParamPropScriptName, 1, {name});
  p.add_string(kOfxParamPropParent, 1, {""});
  p.add_int(kOfxParamPropSecret, 1, {0});
  p.add_int(kOfxParamPropEnabled, 1, {1});
  p.add_int(kOfxParamPropEvaluateOnChange, 1, {1});
  p.add_int(kOfxParamPropCanUndo, 1, {1});
  p.add_pointer(kOfxParamPropDataPtr);
  // Groups, pages and push buttons leave early and never get the default or animating properties.
  // default_value and refresh_animating test for those properties for this reason.
  if (type == kOfxParamTypeGroup) {
    p.add_int(kOfxParamPropGroupOpen, 1, {1});
    return;
  }
  if (type == kOfxParamTypePage) {
    p.add_string(kOfxParamPropPageChild, 0, {});
    return;
  }
  if (type == kOfxParamTypePushButton) return;

  p.add_int(kOfxParamPropAnimates, 1, {1});
  p.add_int(kOfxParamPropIsAnimating, 1, {0});
  p.add_int(kOfxParamPropIsAutoKeying, 1, {0});
  p.add_int(kOfxParamPropPersistant, 1, {1});
  p.add_int(kOfxParamPropPluginMayWrite, 1, {0});
  p.add_string(kOfxParamPropCacheInvalidation, 1, {kOfxParamInvalidateValueChange});
  const int dim = dimension_of(type);
  if (type == kOfxParamTypeInteger) {
    p.add_int(kOfxParamPropDefault, 1, {0});
    p.add_int(kOfxParamPropMin, 1, {INT_MIN});
    p.add_int(kOfxParamPropMax, 1, {INT_MAX});
    p.add_int(kOfxParamPropDisplayMin, 1, {INT_MIN});
    p.add_int(kOfxParamPropDisplayMax, 1, {INT_MAX});
  } else if (type == kOfxParamTypeDouble || type == kOfxParamTypeDouble2D) {
    p.add_double(kOfxParamPropDefault, dim, {});
    // The lowest double is -DBL_MAX; DBL_MIN is the smallest positive normal value and would shut
    // out zero and negatives.
    p.add_double(kOfxParamPropMin, dim, std::vector<double>(static_cast<std::size_t>(dim), -DBL_MAX));
    p.add_double(kOfxParamPropMax, dim, std::vector<double>(static_cast<std::size_t>(dim), DBL_MAX));
    p.add_double(kOfxParamPropDisplayMin, dim, std::vector<double>(static_cast<std::size_t>(dim), -DBL_MAX));
    p.add_double(kOfxParamPropDisplayMax, dim, std::vector<double>(static_cast<std::size_t>(dim), DBL_MAX));
    p.add_double(kOfxParamPropIncrement, 1, {1});
    p.add_int(kOfxParamPropDigits, 1, {2});
    p.add_string(kOfxParamPropDoubleType, 1, {kOfxParamDoubleTypePlain});
    p.add_string(kOfxParamPropDefaultCoordinateSystem, 1, {kOfxParamCoordinatesCanonical});
    if (dim == 2) {
      p.add_string(kOfxParamPropDimensionLabel, 2, {"x", "y"});
      p.add_int(kOfxParamPropHasHostOverlayHandle, 1, {overlay_handles ? 1 : 0});
      p.add_int(kOfxParamPropUseHostOverlayHandle, 1, {0});
    }
  } else if (type == kOfxParamTypeBoolean) {
    p.add_int(kOfxParamPropDefault, 1, {0});
  } else if (type == kOfxParamTypeChoice) {
    p.add_int(kOfxParamPropDefault, 1, {0});
    p.add_string(kOfxParamPropChoiceOption, 0, {});
    p.add_int(kOfxParamPropChoiceOrder, 0, {});
  } else if (type == kOfxParamTypeStrChoice) {
    p.add_string(kOfxParamPropDefault, 1, {""});
    p.add_string(kOfxParamPropChoiceOption, 0, {});
    p.add_string(kOfxParamPropChoiceEnum, 0, {});
  } else if (type == kOfxParamTypeString) {
    p.add_string(kOfxParamPropDefault, 1, {""});
    p.add_string(kOfxParamPropStringMode, 1, {kOfxParamStringIsSingleLine});
    p.add_int(kOfxParamPropStringFilePathExists, 1, {1});
  }
  if (dim > 0) {
    p.follow(kOfxParamPropDisplayMin, kOfxParamPropMin);
    p.follow(kOfxParamPropDisplayMax, kOfxParamPropMax);
  }
}

// Blends each number linearly and takes the text from a. From 2 to 5 at f = 0.25 gives 2.75, which
// an integer parameter rounds to 3.
ParamValue mix(const ParamValue& a, const ParamValue& b, double f, bool integer) {
  ParamValue v = a;
  for (std::size_t i = 0; i < v.n.size(); ++i) {
    v.n[i] = a.n[i] + (b.n[i] - a.n[i]) * f;
    if (integer) v.n[i] = std::round(v.n[i]);
  }
  return v;
}

}  // namespace

bool is_supported_param_type(const std::string& type) {
  return one_of(type, {kOfxParamTypeInteger, kOfxParamTypeDouble, kOfxParamTypeDouble2D, kOfxParamTypeBoolean,
                       kOfxParamTypeChoice, kOfxParamTypeStrChoice, kOfxParamTypeString, kOfxParamTypePushButton,
                       kOfxParamTypeGroup, kOfxParamTypePage});
}

// The label is built from name_, not from the moved-from argument, so name_ must be declared
// before props_ in the class.
Param::Param(Effect& owner, std::string name, std::string type)
    : owner_(owner), name_(std::move(name)), type_(std::move(type)), props_("parameter " + name_) {
  declare(props_, name_, type_, owner.host_overlay_handles());
  // Has to follow declare, which adds the default property read here.
  value_ = default_value();
  // Registered last, so a lookup cannot return a parameter that is still being built.
  Live<Param>::add(this);
}

// Makes an instance parameter: it takes over the properties the plug-in set on the descriptor, but
// none of its keys, and starts at the default.
Param::Param(Effect& owner, const Param& descriptor)
    : owner_(owner), name_(descriptor.name_), type_(descriptor.type_), props_(descriptor.props_) {
  props_.set_string(kOfxPropType, kOfxTypeParameterInstance);
  value_ = default_value();
  Live<Param>::add(this);
}

// Runs before the members are destroyed, so from no longer finds this object once teardown begins.
Param::~Param() { Live<Param>::remove(this); }

Param* Param::from(OfxParamHandle handle) {
  // The address is looked up, not read, so a null or stale handle gives null.
  return Live<Param>::find(handle);
}

int Param::dimension() const { return dimension_of(type_); }
bool Param::is_text() const { return type_ == kOfxParamTypeString || type_ == kOfxParamTypeStrChoice; }
bool Param::has_value() const { return dimension() > 0 || is_text(); }
// Booleans and choices are stored as whole numbers and share the integer path, including for their
// defaults.
bool Param::is_integer() const {
  return one_of(type_, {kOfxParamTypeInteger, kOfxParamTypeBoolean, kOfxParamTypeChoice});
}

ParamValue Param::default_value() const {
  ParamValue v;
  // A parameter without a value, such as a group, gets an empty ParamValue.
  if (!props_.has(kOfxParamPropDefault)) return v;
  if (is_text()) {
    v.s = props_.get_string(kOfxParamPropDefault);
  } else if (is_integer()) {
    v.n[0] = props_.get_int(kOfxParamPropDefault);
  } else {
    const auto d = props_.get_doubles(kOfxParamPropDefault);
    // Bounded by both lengths, so a one-dimensional double fills only the first number.
    for (std::size_t i = 0; i < d.size() && i < v.n.size(); ++i) v.n[i] = d[i];
  }
  return v;
}

// With keys 10 -> 0 and 20 -> 8, a double reads 0 at time 5, 4 at time 15 and 8 at time 30;
// outside the keys the nearest one holds.
ParamValue Param::value_at(double time) const {
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return value_;
  // Finds the first key at or after the time. The begin and end checks must come first, since
  // std::prev and reading the key are invalid there.
  const auto after = keys_.lower_bound(time);
  if (after == keys_.begin()) return after->second;
  if (after == keys_.end()) return std::prev(after)->second;
  if (after->first == time) return after->second;
  const auto before = std::prev(after);
  // Text, booleans and choices have no meaningful in-between, so they hold the earlier key until
  // the next one.
  if (is_text() || type_ == kOfxParamTypeBoolean || type_ == kOfxParamTypeChoice) return before->second;
  // The time lies strictly between two different keys here, so the divisor is above zero.
  const double f = (time - before->first) / (after->first - before->first);
  return mix(before->second, after->second, f, is_integer());
}

std::vector<double> Param::key_times() const {
  std::lock_guard lock(mutex_);
  std::vector<double> times;
  for (const auto& [t, v] : keys_) times.push_back(t);
  return times;
}

// Leaves the keys alone; while there are some, value_at does not show this value.
bool Param::set_static(const ParamValue& value) {
  std::lock_guard lock(mutex_);
  const bool changed = !(value_ == value);
  value_ = value;
  return changed;
}

bool Param::set_key(double time, const ParamValue& value) {
  bool changed;
  {
    std::lock_guard lock(mutex_);
    const auto it = keys_.find(time);
    // A new key counts as a change even when its value equals what was interpolated there before.
    // Times are matched exactly.
    changed = it == keys_.end() || !(it->second == value);
    keys_[time] = value;
  }
  // Called after the scope closes, because refresh_animating takes the same mutex.
  refresh_animating();
  return changed;
}

// An animated parameter is changed by a key at the given time, since a static value would be
// hidden behind the keys.
bool Param::set_current(double time, const ParamValue& value) {
  bool animated;
  {
    std::lock_guard lock(mutex_);
    animated = !keys_.empty();
  }
  return animated ? set_key(time, value) : set_static(value);
}

bool Param::delete_key(double time) {
  bool erased;
  {
    std::lock_guard lock(mutex_);
    // A time without a key erases nothing and returns false.
    erased = keys_.erase(time) != 0;
  }
  refresh_animating();
  return erased;
}

bool Param::delete_all_keys(double current_time) {
  // Read before the keys go, and before locking, as value_at locks too. With keys 10 -> 0 and 20
  // -> 8 and a current time of 15, the static value becomes 4, so what is seen at that time does
  // not jump.
  const ParamValue now = value_at(current_time);
  bool had;
  {
    std::lock_guard lock(mutex_);
    had = !keys_.empty();
    keys_.clear();
    value_ = now;
  }
  refresh_animating();
  return had;
}

void Param::refresh_animating() {
  if (!props_.has(kOfxParamPropIsAnimating)) return;
  std::lock_guard lock(mutex_);
  // Set under the lock so the property reflects the keys as they are at that moment.
  props_.set_int(kOfxParamPropIsAnimating, keys_.empty() ? 0 : 1);
}

}  // namespace lumidrex::ofxhost
