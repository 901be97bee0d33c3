/*
 * Typed parameter objects pass values and key frames to the host's parameter suite, while labels,
 * ranges, defaults and options go through the property set kept beside the handle. ParamSet builds
 * these objects on demand, compares the type the host reports with the one requested, and stores
 * them in a map so that a repeated fetch returns the same pointer. Failing suite statuses mostly
 * go through check, which turns them into exceptions. The parameter objects keep no copy of a
 * value, so a read asks the host again.
 */
#include "lumidrex/ofx/support/Params.h"

#include <new>

#include "SharedProperties.h"
#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/Host.h"

namespace OFX {
namespace {

// Anything but kOfxStatOK throws, including statuses that are not strictly errors, such as
// kOfxStatReplyDefault. A memory failure becomes std::bad_alloc so that callers treat it like a
// failed allocation; the rest keep their status and the given name in Exception::Suite.
void check(OfxStatus status, const std::string& name) {
  if (status == kOfxStatOK) return;
  if (status == kOfxStatErrMemory) throw std::bad_alloc();
  throw Exception::Suite(status, name);
}

// Scalars travel as int or double through the variable argument list.
template <class T>
T get_value(OfxParamHandle handle, const std::string& name) {
  // The suite function is variadic, so the compiler cannot check the pointer type. T must be what
  // the host writes for this kind of parameter: int for integers, booleans and choices, double for
  // doubles, char* for text. Starting from zero or null gives a defined result even if the host
  // writes nothing.
  T value{};
  check(Private::parameterSuite().paramGetValue(handle, &value), name);
  return value;
}

// Works as get_value does, with the same demand on T, but the time goes before the output pointer
// in the argument list.
template <class T>
T get_value_at(OfxParamHandle handle, double time, const std::string& name) {
  T value{};
  check(Private::parameterSuite().paramGetValueAtTime(handle, time, &value), name);
  return value;
}

// Copies the host's text into a std::string before returning, so callers do not depend on how long
// the host keeps its buffer. Null becomes an empty string, because building a std::string from a
// null pointer is undefined.
std::string get_text(OfxParamHandle handle, const std::string& name) {
  const char* value = get_value<char*>(handle, name);
  return value ? value : "";
}

std::string get_text_at(OfxParamHandle handle, double time, const std::string& name) {
  const char* value = get_value_at<char*>(handle, time, name);
  return value ? value : "";
}

// A two-dimensional parameter needs one output pointer per dimension, x before y. That is why this
// does not reuse get_value, which passes a single pointer.
OfxPointD get_point(OfxParamHandle handle, const std::string& name) {
  OfxPointD p{0, 0};
  check(Private::parameterSuite().paramGetValue(handle, &p.x, &p.y), name);
  return p;
}

OfxPointD get_point_at(OfxParamHandle handle, double time, const std::string& name) {
  OfxPointD p{0, 0};
  check(Private::parameterSuite().paramGetValueAtTime(handle, time, &p.x, &p.y), name);
  return p;
}

}  // namespace

// The handle serves the suite calls and props_ the property calls, so both must belong to the same
// parameter. ParamSet::fetch gets them from one paramGetHandle call.
Param::Param(std::string name, ParamTypeEnum type, OfxParamHandle handle, OfxPropertySetHandle props)
    : name_(std::move(name)), type_(type), handle_(handle), props_(props) {}

std::string Param::getLabel() const { return props_.propGetString(kOfxPropLabel); }

void Param::getLabels(std::string& label, std::string& shortLabel, std::string& longLabel) const {
  label = props_.propGetString(kOfxPropLabel);
  // Short and long labels are optional: the false argument makes a failed read give an empty
  // string instead of an exception.
  shortLabel = props_.propGetString(kOfxPropShortLabel, 0, false);
  longLabel = props_.propGetString(kOfxPropLongLabel, 0, false);
}

std::string Param::getHint() const { return props_.propGetString(kOfxParamPropHint); }
std::string Param::getScriptName() const { return props_.propGetString(kOfxParamPropScriptName); }
// A parameter whose parent cannot be read reports an empty name rather than throwing.
std::string Param::getParentName() const { return props_.propGetString(kOfxParamPropParent, 0, false); }
bool Param::getIsSecret() const { return props_.propGetInt(kOfxParamPropSecret) != 0; }
bool Param::getIsEnable() const { return props_.propGetInt(kOfxParamPropEnabled) != 0; }
bool Param::getEvaluateOnChange() const { return props_.propGetInt(kOfxParamPropEvaluateOnChange) != 0; }

void Param::setLabel(const std::string& label) { props_.propSetString(kOfxPropLabel, label); }

void Param::setLabels(const std::string& label, const std::string& shortLabel, const std::string& longLabel) {
  // The helper writes label, short label and long label in separate calls, so an exception part
  // way leaves the earlier ones changed.
  Private::setLabels(props_, label, shortLabel, longLabel);
}

void Param::setHint(const std::string& hint) { props_.propSetString(kOfxParamPropHint, hint); }
void Param::setIsSecret(bool secret) { props_.propSetInt(kOfxParamPropSecret, secret); }
void Param::setEnabled(bool enabled) { props_.propSetInt(kOfxParamPropEnabled, enabled); }
void Param::setEvaluateOnChange(bool evaluate) { props_.propSetInt(kOfxParamPropEvaluateOnChange, evaluate); }

// If the host does not supply the property, the read yields 0 and the parameter counts as not
// animating.
bool ValueParam::getIsAnimating() const { return props_.propGetInt(kOfxParamPropIsAnimating, 0, false) != 0; }

unsigned int ValueParam::getNumKeys() const {
  unsigned int count = 0;
  check(Private::parameterSuite().paramGetNumKeys(handle_, &count), name_);
  return count;
}

// Keys are numbered from zero, so with three keys from getNumKeys the valid values of nthKey are
// 0, 1 and 2.
double ValueParam::getKeyTime(int nthKey) const {
  OfxTime time = 0;
  check(Private::parameterSuite().paramGetKeyTime(handle_, static_cast<unsigned int>(nthKey), &time), name_);
  return time;
}

// Returns the index of the key found from the given time in the given direction, or -1 if there is
// none. The direction goes to the suite as a plain integer, so the enumerators must keep the
// values the suite expects.
int ValueParam::getKeyIndex(double time, KeySearchEnum searchDirection) const {
  int index = -1;
  const OfxStatus status = Private::parameterSuite().paramGetKeyIndex(handle_, time, searchDirection, &index);
  // A search without a match is reported as kOfxStatFailed. It has to be handled before check,
  // which would turn this ordinary answer into an exception.
  if (status == kOfxStatFailed) return -1;
  check(status, name_);
  return index;
}

void ValueParam::deleteKeyAtTime(double time) { check(Private::parameterSuite().paramDeleteKey(handle_, time), name_); }
void ValueParam::deleteAllKeys() { check(Private::parameterSuite().paramDeleteAllKeys(handle_), name_); }

// The type tag given to the base class must match the one fetchIntParam passes to fetch, because
// fetch relies on it before casting a stored object. The same holds for the other constructors.
IntParam::IntParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
    : ValueParam(std::move(name), eIntParam, handle, props) {}
void IntParam::setDefault(int value) { props_.propSetInt(kOfxParamPropDefault, value); }
int IntParam::getDefault() const { return props_.propGetInt(kOfxParamPropDefault); }
// The int arguments select the setPair overload that writes integer properties, as an integer
// parameter needs. The minimum is written first, in its own call, so the host may briefly see the
// new minimum with the old maximum.
void IntParam::setRange(int min, int max) {
  Private::setPair(props_, kOfxParamPropMin, kOfxParamPropMax, min, max);
}
// Changes only the range meant for the user interface; the limits written by setRange are separate
// properties and stay as they are.
void IntParam::setDisplayRange(int min, int max) {
  Private::setPair(props_, kOfxParamPropDisplayMin, kOfxParamPropDisplayMax, min, max);
}
void IntParam::getRange(int& min, int& max) const {
  min = props_.propGetInt(kOfxParamPropMin);
  max = props_.propGetInt(kOfxParamPropMax);
}
int IntParam::getValue() const { return get_value<int>(handle_, name_); }
int IntParam::getValueAtTime(double time) const { return get_value_at<int>(handle_, time, name_); }
// Setters pass the value itself through the variable argument list, whereas the getters pass a
// pointer. The argument must really be an int here, since the host reads it back as one.
void IntParam::setValue(int value) { check(Private::parameterSuite().paramSetValue(handle_, value), name_); }
void IntParam::setValueAtTime(double time, int value) {
  check(Private::parameterSuite().paramSetValueAtTime(handle_, time, value), name_);
}

DoubleParam::DoubleParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
    : ValueParam(std::move(name), eDoubleParam, handle, props) {}
void DoubleParam::setDefault(double value) { props_.propSetDouble(kOfxParamPropDefault, value); }
double DoubleParam::getDefault() const { return props_.propGetDouble(kOfxParamPropDefault); }
// The double arguments select the double overload of setPair; with two ints the properties would
// be written with the wrong type.
void DoubleParam::setRange(double min, double max) {
  Private::setPair(props_, kOfxParamPropMin, kOfxParamPropMax, min, max);
}
void DoubleParam::setDisplayRange(double min, double max) {
  Private::setPair(props_, kOfxParamPropDisplayMin, kOfxParamPropDisplayMax, min, max);
}
void DoubleParam::getRange(double& min, double& max) const {
  min = props_.propGetDouble(kOfxParamPropMin);
  max = props_.propGetDouble(kOfxParamPropMax);
}
double DoubleParam::getValue() const { return get_value<double>(handle_, name_); }
double DoubleParam::getValueAtTime(double time) const { return get_value_at<double>(handle_, time, name_); }
// The value must reach the variable argument list as a double. An int such as 1 is already
// converted to 1.0 by this method's signature.
void DoubleParam::setValue(double value) { check(Private::parameterSuite().paramSetValue(handle_, value), name_); }
void DoubleParam::setValueAtTime(double time, double value) {
  check(Private::parameterSuite().paramSetValueAtTime(handle_, time, value), name_);
}

Double2DParam::Double2DParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
    : ValueParam(std::move(name), eDouble2DParam, handle, props) {}
// Both coordinates go out in one call as a two-element list, so dimension 0 holds x and dimension
// 1 holds y, the order getDefault reads them in.
void Double2DParam::setDefault(double x, double y) { props_.propSetDoubleN(kOfxParamPropDefault, {x, y}); }
OfxPointD Double2DParam::getDefault() const {
  return {props_.propGetDouble(kOfxParamPropDefault, 0), props_.propGetDouble(kOfxParamPropDefault, 1)};
}
// Reads into a temporary point first. If the host call fails, the exception leaves before x or y
// is assigned, so the caller's variables keep their old values.
void Double2DParam::getValue(double& x, double& y) const {
  const auto p = getValue();
  x = p.x;
  y = p.y;
}
OfxPointD Double2DParam::getValue() const { return get_point(handle_, name_); }
void Double2DParam::getValueAtTime(double time, double& x, double& y) const {
  const auto p = getValueAtTime(time);
  x = p.x;
  y = p.y;
}
OfxPointD Double2DParam::getValueAtTime(double time) const { return get_point_at(handle_, time, name_); }
void Double2DParam::setValue(double x, double y) { check(Private::parameterSuite().paramSetValue(handle_, x, y), name_); }
// Time comes first, then x and y, matching the order in which the host takes them off the argument
// list.
void Double2DParam::setValueAtTime(double time, double x, double y) {
  check(Private::parameterSuite().paramSetValueAtTime(handle_, time, x, y), name_);
}

BooleanParam::BooleanParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
    : ValueParam(std::move(name), eBooleanParam, handle, props) {}
void BooleanParam::setDefault(bool value) { props_.propSetInt(kOfxParamPropDefault, value); }
bool BooleanParam::getDefault() const { return props_.propGetInt(kOfxParamPropDefault) != 0; }
// The host writes a whole int for a boolean parameter, so the value is read into an int and then
// compared with zero. A bool as the destination would be too small for that write.
bool BooleanParam::getValue() const { return get_value<int>(handle_, name_) != 0; }
bool BooleanParam::getValueAtTime(double time) const { return get_value_at<int>(handle_, time, name_) != 0; }
void BooleanParam::setValue(bool value) { check(Private::parameterSuite().paramSetValue(handle_, static_cast<int>(value)), name_); }
void BooleanParam::setValueAtTime(double time, bool value) {
  check(Private::parameterSuite().paramSetValueAtTime(handle_, time, static_cast<int>(value)), name_);
}

ChoiceParam::ChoiceParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
    : ValueParam(std::move(name), eChoiceParam, handle, props) {}
// The value of this parameter is an option's position, counted from zero: with options A, B and C,
// index 2 selects C. Inserting or reordering options therefore changes what a stored index means.
void ChoiceParam::setDefault(int index) { props_.propSetInt(kOfxParamPropDefault, index); }
int ChoiceParam::getDefault() const { return props_.propGetInt(kOfxParamPropDefault); }
int ChoiceParam::getValue() const { return get_value<int>(handle_, name_); }
int ChoiceParam::getValueAtTime(double time) const { return get_value_at<int>(handle_, time, name_); }
void ChoiceParam::setValue(int index) { check(Private::parameterSuite().paramSetValue(handle_, index), name_); }
void ChoiceParam::setValueAtTime(double time, int index) {
  check(Private::parameterSuite().paramSetValueAtTime(handle_, time, index), name_);
}
// The count is the current dimension of the option property, asked from the host on each call, so
// it follows appends and resets without separate bookkeeping.
int ChoiceParam::getNOptions() const { return props_.propGetDimension(kOfxParamPropChoiceOption); }
// The new option goes to the index equal to the present count. With three options at 0, 1 and 2,
// getNOptions gives 3 and the text is written to slot 3.
void ChoiceParam::appendOption(const std::string& option, const std::string& /*label*/) {
  props_.propSetString(kOfxParamPropChoiceOption, option, getNOptions());
}
void ChoiceParam::setOption(int index, const std::string& option) {
  props_.propSetString(kOfxParamPropChoiceOption, option, index);
}
std::string ChoiceParam::getOption(int index) const { return props_.propGetString(kOfxParamPropChoiceOption, index); }
// Nothing here remembers a count, so a later appendOption starts at whatever dimension the reset
// leaves in the host.
void ChoiceParam::resetOptions() { props_.propReset(kOfxParamPropChoiceOption); }

StrChoiceParam::StrChoiceParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
    : ValueParam(std::move(name), eStrChoiceParam, handle, props) {}
void StrChoiceParam::setDefault(const std::string& enumValue) {
  props_.propSetString(kOfxParamPropDefault, enumValue);
}
std::string StrChoiceParam::getDefault() const { return props_.propGetString(kOfxParamPropDefault); }
// The value is the text of an enum entry, not a position as in ChoiceParam, so it is read through
// get_text and a null from the host comes back empty.
std::string StrChoiceParam::getValue() const { return get_text(handle_, name_); }
std::string StrChoiceParam::getValueAtTime(double time) const { return get_text_at(handle_, time, name_); }
void StrChoiceParam::setValue(const std::string& enumValue) {
  // A std::string cannot travel through a C variable argument list, so its character pointer is
  // passed. That pointer stays valid for the call because enumValue outlives it.
  check(Private::parameterSuite().paramSetValue(handle_, enumValue.c_str()), name_);
}
void StrChoiceParam::setValueAtTime(double time, const std::string& enumValue) {
  check(Private::parameterSuite().paramSetValueAtTime(handle_, time, enumValue.c_str()), name_);
}
int StrChoiceParam::getNOptions() const { return props_.propGetDimension(kOfxParamPropChoiceOption); }
// Enum values and displayed options are parallel lists: index i in one belongs to index i in the
// other. The slot is read once and used for both writes, so with two options present both texts go
// to slot 2.
void StrChoiceParam::appendOption(const std::string& enumValue, const std::string& option) {
  const int n = getNOptions();
  props_.propSetString(kOfxParamPropChoiceEnum, enumValue, n);
  props_.propSetString(kOfxParamPropChoiceOption, option, n);
}
std::string StrChoiceParam::getOption(int index) const {
  return props_.propGetString(kOfxParamPropChoiceOption, index);
}
std::string StrChoiceParam::getEnum(int index) const { return props_.propGetString(kOfxParamPropChoiceEnum, index); }
// Both lists are cleared together. Resetting just the options would set the count back while old
// enum values remained, and getEnum could return entries that no longer have an option.
void StrChoiceParam::resetOptions() {
  props_.propReset(kOfxParamPropChoiceOption);
  props_.propReset(kOfxParamPropChoiceEnum);
}

StringParam::StringParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
    : ValueParam(std::move(name), eStringParam, handle, props) {}
void StringParam::setDefault(const std::string& value) { props_.propSetString(kOfxParamPropDefault, value); }
std::string StringParam::getDefault() const { return props_.propGetString(kOfxParamPropDefault); }
std::string StringParam::getValue() const { return get_text(handle_, name_); }
std::string StringParam::getValueAtTime(double time) const { return get_text_at(handle_, time, name_); }
// The host receives a null-terminated string, so text after an embedded null character is not
// passed on.
void StringParam::setValue(const std::string& value) { check(Private::parameterSuite().paramSetValue(handle_, value.c_str()), name_); }
void StringParam::setValueAtTime(double time, const std::string& value) {
  check(Private::parameterSuite().paramSetValueAtTime(handle_, time, value.c_str()), name_);
}

// Push buttons, groups and pages derive directly from Param, so they have labels and state but
// none of the value and key methods of ValueParam.
PushButtonParam::PushButtonParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
    : Param(std::move(name), ePushButtonParam, handle, props) {}
GroupParam::GroupParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
    : Param(std::move(name), eGroupParam, handle, props) {}
PageParam::PageParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
    : Param(std::move(name), ePageParam, handle, props) {}

// The map owns the fetched parameters through unique pointers, so pointers returned by the fetch
// methods become invalid when the set is destroyed.
ParamSet::~ParamSet() = default;

// Asks the host directly, without the map or its lock. The property set is not needed, hence the
// null last argument. Any failing status counts as absent, not just an unknown name.
bool ParamSet::paramExists(const std::string& name) const {
  OfxParamHandle handle = nullptr;
  return Private::parameterSuite().paramGetHandle(handle_, name.c_str(), &handle, nullptr) == kOfxStatOK;
}

// An unknown name gives eDummyParam instead of an exception, unlike the fetch methods, so callers
// can probe for a parameter's type.
ParamTypeEnum ParamSet::getParamType(const std::string& name) const {
  OfxParamHandle handle = nullptr;
  OfxPropertySetHandle props = nullptr;
  if (Private::parameterSuite().paramGetHandle(handle_, name.c_str(), &handle, &props) != kOfxStatOK) return eDummyParam;
  return mapParamTypeStringToEnum(PropertySet(props).propGetString(kOfxParamPropType));
}

// The lock covers both the lookup and the insertion. Otherwise two threads asking for the same new
// name could both build an object, and one would hold a pointer to an object the map did not keep.
template <class T>
T* ParamSet::fetch(const std::string& name, ParamTypeEnum type) const {
  std::lock_guard lock(mutex_);
  if (auto it = fetched_.find(name); it != fetched_.end()) {
    // The constructor of T fixes the type tag, so an equal tag is what makes the static_cast below
    // valid.
    if (it->second->getType() != type)
      throw Exception::TypeRequest("parameter " + name + " is not of type " + mapParamTypeEnumToString(type));
    return static_cast<T*>(it->second.get());
  }
  OfxParamHandle handle = nullptr;
  OfxPropertySetHandle props = nullptr;
  // A failed lookup throws before anything is stored, so a later fetch of the same name asks the
  // host again.
  check(Private::parameterSuite().paramGetHandle(handle_, name.c_str(), &handle, &props), name);
  const auto held = PropertySet(props).propGetString(kOfxParamPropType);
  // The host's type string is compared before an object exists. Asking for an integer when the
  // host holds a double throws here and leaves the map unchanged.
  if (held != mapParamTypeEnumToString(type))
    throw Exception::TypeRequest("parameter " + name + " is " + held + ", not " + mapParamTypeEnumToString(type));
  auto param = std::make_unique<T>(name, handle, props);
  // The raw pointer is taken before the move, which leaves param null. It stays good afterwards,
  // since moving a unique pointer does not move the object it owns.
  T* result = param.get();
  fetched_.emplace(name, std::move(param));
  return result;
}

// These wrappers pair a class with its type tag. A new one must use the tag its class passes to
// the base constructor, or the check in fetch no longer guards the cast.
IntParam* ParamSet::fetchIntParam(const std::string& name) const { return fetch<IntParam>(name, eIntParam); }
DoubleParam* ParamSet::fetchDoubleParam(const std::string& name) const {
  return fetch<DoubleParam>(name, eDoubleParam);
}
Double2DParam* ParamSet::fetchDouble2DParam(const std::string& name) const {
  return fetch<Double2DParam>(name, eDouble2DParam);
}
BooleanParam* ParamSet::fetchBooleanParam(const std::string& name) const {
  return fetch<BooleanParam>(name, eBooleanParam);
}
ChoiceParam* ParamSet::fetchChoiceParam(const std::string& name) const {
  return fetch<ChoiceParam>(name, eChoiceParam);
}
StrChoiceParam* ParamSet::fetchStrChoiceParam(const std::string& name) const {
  return fetch<StrChoiceParam>(name, eStrChoiceParam);
}
StringParam* ParamSet::fetchStringParam(const std::string& name) const {
  return fetch<StringParam>(name, eStringParam);
}
PushButtonParam* ParamSet::fetchPushButtonParam(const std::string& name) const {
  return fetch<PushButtonParam>(name, ePushButtonParam);
}
GroupParam* ParamSet::fetchGroupParam(const std::string& name) const { return fetch<GroupParam>(name, eGroupParam); }
PageParam* ParamSet::fetchPageParam(const std::string& name) const { return fetch<PageParam>(name, ePageParam); }

// Must be matched by endEditBlock. Nothing closes the block automatically, so a caller has to
// handle exceptions thrown between the two calls.
void ParamSet::beginEditBlock(const std::string& name) { check(Private::parameterSuite().paramEditBegin(handle_, name.c_str()), name); }
// There is no block name at this point, so the name of the suite function identifies the failure
// in the exception.
void ParamSet::endEditBlock() { check(Private::parameterSuite().paramEditEnd(handle_), "paramEditEnd"); }

}  // namespace OFX
