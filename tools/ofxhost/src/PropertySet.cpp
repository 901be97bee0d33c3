/*
 * Stores named, typed, multi-valued properties and serves them both to host code and to plug-ins
 * holding an opaque handle. Two error styles sit on one store: the get and set methods for the
 * host throw std::out_of_range, while the suite_ methods return OpenFX status codes. Host setters
 * go through the suite setters, so type checks, index rules and propagation to followers are the
 * same on both routes. Access to the map is guarded by a mutex per set, which the private helpers
 * expect their caller to hold.
 */
#include "lumidrex/ofxhost/PropertySet.h"

#include <stdexcept>
#include <type_traits>

#include "Live.h"

namespace lumidrex::ofxhost {
namespace {

// Strings arrive from the suite as const char* but are stored as std::string, so the set owns its
// text. Other types are stored as they are.
template <class T>
using stored_t = std::conditional_t<std::is_same_v<T, const char*>, std::string, T>;

// Compile-time tag for comparison with a property's runtime type. It must agree with the vector
// type held in the variant, since std::get on the wrong alternative throws.
template <class T>
constexpr PropType type_of() {
  using S = stored_t<T>;
  if constexpr (std::is_same_v<S, int>) return PropType::Int;
  if constexpr (std::is_same_v<S, double>) return PropType::Double;
  if constexpr (std::is_same_v<S, std::string>) return PropType::String;
  return PropType::Pointer;
}

// Dimension 0 means variable length and keeps the defaults as given. A fixed dimension pads or
// cuts them: dimension 3 with {1} becomes {1, 0, 0}. The list is stored twice, as current values
// and as what suite_reset returns to.
template <class T>
Property make(PropType type, int dimension, std::vector<T> defaults) {
  if (dimension > 0) defaults.resize(static_cast<std::size_t>(dimension));
  return Property{type, dimension, defaults, defaults, false, {}};
}

}  // namespace

PropertySet::PropertySet(std::string kind) : kind_(std::move(kind)) { Live<PropertySet>::add(this); }

// Copies the properties under the source's lock, including their explicitly-set flags and
// followers. The mutex is not copied, and the new object is registered under its own address, so
// it has a handle separate from the source's.
PropertySet::PropertySet(const PropertySet& other) : kind_(other.kind_) {
  std::lock_guard lock(other.mutex_);
  props_ = other.props_;
  Live<PropertySet>::add(this);
}

PropertySet::~PropertySet() { Live<PropertySet>::remove(this); }

// Looks the handle up among the registered sets instead of casting it blindly. Constructors add a
// set to that registry and the destructor removes it.
PropertySet* PropertySet::from(OfxPropertySetHandle handle) {
  return Live<PropertySet>::find(handle);
}

void PropertySet::add_int(const std::string& name, int dimension, std::vector<int> defaults) {
  std::lock_guard lock(mutex_);
  // Declaring an existing name again replaces it whole, including its values, its explicitly-set
  // flag and its followers.
  props_.insert_or_assign(name, make(PropType::Int, dimension, std::move(defaults)));
}

void PropertySet::add_double(const std::string& name, int dimension, std::vector<double> defaults) {
  std::lock_guard lock(mutex_);
  props_.insert_or_assign(name, make(PropType::Double, dimension, std::move(defaults)));
}

void PropertySet::add_string(const std::string& name, int dimension, std::vector<std::string> defaults) {
  std::lock_guard lock(mutex_);
  props_.insert_or_assign(name, make(PropType::String, dimension, std::move(defaults)));
}

void PropertySet::add_pointer(const std::string& name, int dimension) {
  std::lock_guard lock(mutex_);
  props_.insert_or_assign(name, make(PropType::Pointer, dimension, std::vector<void*>{}));
}

// Makes one property copy another's values until it is set explicitly itself. Nothing is copied at
// this point, and an undeclared leader is ignored, so the leader has to be declared first.
void PropertySet::follow(const std::string& follower, const std::string& leader) {
  std::lock_guard lock(mutex_);
  if (auto* p = find(leader)) p->followers.push_back(follower);
}

bool PropertySet::has(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return props_.count(name) != 0;
}

// Does not lock. The caller must hold mutex_ while it uses the returned pointer.
Property* PropertySet::find(const std::string& name) {
  const auto it = props_.find(name);
  return it == props_.end() ? nullptr : &it->second;
}

// Throwing counterpart of find for the host-side getters, with the same need for the lock.
const Property& PropertySet::at(const std::string& name) const {
  const auto it = props_.find(name);
  if (it == props_.end()) throw std::out_of_range("no property " + name + " on " + kind_);
  return it->second;
}

namespace {

// Returns a copy, so the result stays valid after the getter releases the lock. A wrong type and a
// bad index throw the same exception type with different texts.
template <class T>
T value_at(const Property& p, const std::string& name, int index) {
  const auto* values = std::get_if<std::vector<T>>(&p.values);
  if (!values) throw std::out_of_range("property " + name + " has another type");
  if (index < 0 || index >= static_cast<int>(values->size()))
    throw std::out_of_range("property " + name + " has no index " + std::to_string(index));
  return (*values)[static_cast<std::size_t>(index)];
}

template <class T>
std::vector<T> all_of(const Property& p, const std::string& name) {
  const auto* values = std::get_if<std::vector<T>>(&p.values);
  if (!values) throw std::out_of_range("property " + name + " has another type");
  return *values;
}

}  // namespace

int PropertySet::get_int(const std::string& name, int index) const {
  std::lock_guard lock(mutex_);
  return value_at<int>(at(name), name, index);
}
double PropertySet::get_double(const std::string& name, int index) const {
  std::lock_guard lock(mutex_);
  return value_at<double>(at(name), name, index);
}
std::string PropertySet::get_string(const std::string& name, int index) const {
  std::lock_guard lock(mutex_);
  return value_at<std::string>(at(name), name, index);
}
void* PropertySet::get_pointer(const std::string& name, int index) const {
  std::lock_guard lock(mutex_);
  return value_at<void*>(at(name), name, index);
}
std::vector<int> PropertySet::get_ints(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return all_of<int>(at(name), name);
}
std::vector<double> PropertySet::get_doubles(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return all_of<double>(at(name), name);
}
std::vector<std::string> PropertySet::get_strings(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return all_of<std::string>(at(name), name);
}

// Reports the current number of values, not the declared dimension, which is 0 for variable-length
// properties.
int PropertySet::dimension(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::visit([](const auto& v) { return v.size(); }, at(name).values));
}

// Takes no lock here because suite_set does. An undeclared name, wrong type or bad index all
// surface as the same exception.
void PropertySet::set_int(const std::string& name, int value, int index) {
  if (suite_set<int>(name.c_str(), index, value) != kOfxStatOK) throw std::out_of_range("cannot set " + name);
}
void PropertySet::set_double(const std::string& name, double value, int index) {
  if (suite_set<double>(name.c_str(), index, value) != kOfxStatOK) throw std::out_of_range("cannot set " + name);
}
void PropertySet::set_string(const std::string& name, const std::string& value, int index) {
  const char* text = value.c_str();
  if (suite_set<const char*>(name.c_str(), index, text) != kOfxStatOK) throw std::out_of_range("cannot set " + name);
}
void PropertySet::set_pointer(const std::string& name, void* value, int index) {
  if (suite_set<void*>(name.c_str(), index, value) != kOfxStatOK) throw std::out_of_range("cannot set " + name);
}

// Replaces several values in one locked step, so other threads never see half of them.
template <class T>
void PropertySet::set_values(const std::string& name, std::vector<T> values) {
  OfxStatus status;
  if constexpr (std::is_same_v<T, std::string>) {
    // The pointers refer into values, which lives until the end of this function. suite_set_n
    // copies the text before then.
    std::vector<const char*> texts;
    for (const auto& v : values) texts.push_back(v.c_str());
    status = suite_set_n<const char*>(name.c_str(), static_cast<int>(texts.size()), texts.data());
  } else {
    status = suite_set_n<T>(name.c_str(), static_cast<int>(values.size()), values.data());
  }
  if (status != kOfxStatOK) throw std::out_of_range("cannot set " + name);
}

void PropertySet::set_ints(const std::string& name, const std::vector<int>& values) { set_values(name, values); }
void PropertySet::set_doubles(const std::string& name, const std::vector<double>& values) {
  set_values(name, values);
}
void PropertySet::set_strings(const std::string& name, const std::vector<std::string>& values) {
  set_values(name, values);
}

// Pushes the leader's new values to followers that were not set explicitly. The type test keeps
// the variant alternative in step with the follower's type. It goes one level deep: a follower's
// own followers are not updated. Runs with mutex_ already held.
void PropertySet::propagate(Property& leader) {
  for (const auto& name : leader.followers) {
    auto* follower = find(name);
    if (follower && !follower->set_explicitly && follower->type == leader.type) follower->values = leader.values;
  }
}

// Writes one value, or appends one if the property has variable length. With two values present,
// index 2 appends when the dimension is 0 and is refused when it is 2; index 3 is refused in both
// cases.
template <class T>
OfxStatus PropertySet::suite_set(const char* name, int index, const T& value) {
  std::lock_guard lock(mutex_);
  auto* p = find(name);
  if (!p) return kOfxStatErrUnknown;
  if (p->type != type_of<T>()) return kOfxStatErrValue;
  auto& values = std::get<std::vector<stored_t<T>>>(p->values);
  const int size = static_cast<int>(values.size());
  if (index < 0 || index > size || (index == size && p->dimension != 0)) return kOfxStatErrBadIndex;
  if (index == size)
    values.push_back(stored_t<T>(value));
  else
    values[static_cast<std::size_t>(index)] = stored_t<T>(value);
  p->set_explicitly = true;
  propagate(*p);
  return kOfxStatOK;
}

// Writes the first count values. A variable-length property takes exactly that length. A fixed one
// keeps its size, so setting 2 of 4 values leaves the last two as they were.
template <class T>
OfxStatus PropertySet::suite_set_n(const char* name, int count, const T* values) {
  std::lock_guard lock(mutex_);
  auto* p = find(name);
  if (!p) return kOfxStatErrUnknown;
  if (p->type != type_of<T>()) return kOfxStatErrValue;
  // Checked before anything is stored, so a refused call leaves the property unchanged.
  if (count < 0 || (p->dimension != 0 && count > p->dimension)) return kOfxStatErrBadIndex;
  auto& stored = std::get<std::vector<stored_t<T>>>(p->values);
  if (p->dimension == 0) stored.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) stored[static_cast<std::size_t>(i)] = stored_t<T>(values[i]);
  p->set_explicitly = true;
  propagate(*p);
  return kOfxStatOK;
}

template <class T>
OfxStatus PropertySet::suite_get(const char* name, int index, T* out) {
  std::lock_guard lock(mutex_);
  auto* p = find(name);
  if (!p) return kOfxStatErrUnknown;
  if (p->type != type_of<T>()) return kOfxStatErrValue;
  const auto& values = std::get<std::vector<T>>(p->values);
  if (index < 0 || index >= static_cast<int>(values.size())) return kOfxStatErrBadIndex;
  *out = values[static_cast<std::size_t>(index)];
  return kOfxStatOK;
}

// Strings need their own getter because the plug-in receives a pointer into the stored text, not a
// copy. The pointer is valid only until that value is changed, which can also happen through
// propagation or a reset, or until the set is destroyed.
OfxStatus PropertySet::suite_get_string(const char* name, int index, char** out) {
  std::lock_guard lock(mutex_);
  auto* p = find(name);
  if (!p) return kOfxStatErrUnknown;
  if (p->type != PropType::String) return kOfxStatErrValue;
  auto& values = std::get<std::vector<std::string>>(p->values);
  if (index < 0 || index >= static_cast<int>(values.size())) return kOfxStatErrBadIndex;
  *out = values[static_cast<std::size_t>(index)].data();
  return kOfxStatOK;
}

// Clearing the flag lets the property follow its leader again, but it takes the leader's values
// only at the leader's next set. The reset itself is not passed on to followers.
OfxStatus PropertySet::suite_reset(const char* name) {
  std::lock_guard lock(mutex_);
  auto* p = find(name);
  if (!p) return kOfxStatErrUnknown;
  p->values = p->defaults;
  p->set_explicitly = false;
  return kOfxStatOK;
}

OfxStatus PropertySet::suite_dimension(const char* name, int* count) {
  std::lock_guard lock(mutex_);
  auto* p = find(name);
  if (!p) return kOfxStatErrUnknown;
  *count = static_cast<int>(std::visit([](const auto& v) { return v.size(); }, p->values));
  return kOfxStatOK;
}

// Returns a full copy taken under the lock, so the caller can walk it without blocking other
// threads.
std::map<std::string, Property> PropertySet::snapshot() const {
  std::lock_guard lock(mutex_);
  return props_;
}

// The template bodies live in this file, so code elsewhere can link only to the types instantiated
// here. suite_get has no const char* version because text is stored as std::string and is read
// through suite_get_string.
template OfxStatus PropertySet::suite_set<int>(const char*, int, const int&);
template OfxStatus PropertySet::suite_set<double>(const char*, int, const double&);
template OfxStatus PropertySet::suite_set<const char*>(const char*, int, const char* const&);
template OfxStatus PropertySet::suite_set<void*>(const char*, int, void* const&);
template OfxStatus PropertySet::suite_set_n<int>(const char*, int, const int*);
template OfxStatus PropertySet::suite_set_n<double>(const char*, int, const double*);
template OfxStatus PropertySet::suite_set_n<const char*>(const char*, int, const char* const*);
template OfxStatus PropertySet::suite_set_n<void*>(const char*, int, void* const*);
template OfxStatus PropertySet::suite_get<int>(const char*, int, int*);
template OfxStatus PropertySet::suite_get<double>(const char*, int, double*);
template OfxStatus PropertySet::suite_get<void*>(const char*, int, void**);

}  // namespace lumidrex::ofxhost
