/*
 * Describes an effect's parameters to the host. ParamSetDescriptor asks the parameter suite to
 * define one by name and type, then wraps the property set it gets back in the descriptor class
 * for that type and keeps that object in a map. The setters write their values to the host's
 * properties, and counts and hints are read back from there, so the host holds the state and two
 * descriptors of the same parameter see the same values. Value types build on
 * ValueParamDescriptor, while buttons, groups and pages build directly on ParamDescriptor.
 */
#include "lumidrex/ofx/support/ParamDescriptors.h"

#include "SharedProperties.h"
#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/Host.h"

namespace OFX {

// The type is fixed here, and define later compares it with the type asked for when a name is
// requested again.
ParamDescriptor::ParamDescriptor(std::string name, ParamTypeEnum type, OfxPropertySetHandle props)
    : name_(std::move(name)), type_(type), props_(props) {}

// Reads the host's current value rather than a local copy; ChoiceParamDescriptor::appendOption
// relies on this to extend the hint.
std::string ParamDescriptor::getHint() const { return props_.propGetString(kOfxParamPropHint); }

void ParamDescriptor::setLabel(const std::string& label) { props_.propSetString(kOfxPropLabel, label); }

void ParamDescriptor::setLabels(const std::string& label, const std::string& shortLabel,
                                const std::string& longLabel) {
  Private::setLabels(props_, label, shortLabel, longLabel);
}

void ParamDescriptor::setHint(const std::string& hint) { props_.propSetString(kOfxParamPropHint, hint); }

void ParamDescriptor::setScriptName(const std::string& scriptName) {
  props_.propSetString(kOfxParamPropScriptName, scriptName);
}

void ParamDescriptor::setIsSecret(bool secret) { props_.propSetInt(kOfxParamPropSecret, secret); }

void ParamDescriptor::setEnabled(bool enabled) { props_.propSetInt(kOfxParamPropEnabled, enabled); }

// The link is made by name, so the group object itself is not referenced afterwards.
void ParamDescriptor::setParent(const GroupParamDescriptor& group) {
  props_.propSetString(kOfxParamPropParent, group.getName());
}

void ParamDescriptor::setIsPersistant(bool persistent) { props_.propSetInt(kOfxParamPropPersistant, persistent); }

void ParamDescriptor::setEvaluateOnChange(bool evaluate) {
  props_.propSetInt(kOfxParamPropEvaluateOnChange, evaluate);
}

void ParamDescriptor::setCanUndo(bool canUndo) { props_.propSetInt(kOfxParamPropCanUndo, canUndo); }

void ValueParamDescriptor::setAnimates(bool animates) { props_.propSetInt(kOfxParamPropAnimates, animates); }

IntParamDescriptor::IntParamDescriptor(std::string name, OfxPropertySetHandle props)
    : ValueParamDescriptor(std::move(name), eIntParam, props) {}

void IntParamDescriptor::setDefault(int value) { props_.propSetInt(kOfxParamPropDefault, value); }

// Writes the limits of the value itself. The display range below is a separate pair of properties,
// and neither call adjusts or checks the other.
void IntParamDescriptor::setRange(int min, int max) {
  Private::setPair(props_, kOfxParamPropMin, kOfxParamPropMax, min, max);
}

void IntParamDescriptor::setDisplayRange(int min, int max) {
  Private::setPair(props_, kOfxParamPropDisplayMin, kOfxParamPropDisplayMax, min, max);
}

void BaseDoubleParamDescriptor::setDoubleType(DoubleTypeEnum type) {
  props_.propSetString(kOfxParamPropDoubleType, mapDoubleTypeEnumToString(type));
}

void BaseDoubleParamDescriptor::setIncrement(double increment) {
  props_.propSetDouble(kOfxParamPropIncrement, increment);
}

void BaseDoubleParamDescriptor::setDigits(int digits) { props_.propSetInt(kOfxParamPropDigits, digits); }

DoubleParamDescriptor::DoubleParamDescriptor(std::string name, OfxPropertySetHandle props)
    : BaseDoubleParamDescriptor(std::move(name), eDoubleParam, props) {}

void DoubleParamDescriptor::setDefault(double value) { props_.propSetDouble(kOfxParamPropDefault, value); }

void DoubleParamDescriptor::setRange(double min, double max) {
  Private::setPair(props_, kOfxParamPropMin, kOfxParamPropMax, min, max);
}

void DoubleParamDescriptor::setDisplayRange(double min, double max) {
  Private::setPair(props_, kOfxParamPropDisplayMin, kOfxParamPropDisplayMax, min, max);
}

Double2DParamDescriptor::Double2DParamDescriptor(std::string name, OfxPropertySetHandle props)
    : BaseDoubleParamDescriptor(std::move(name), eDouble2DParam, props) {}

void Double2DParamDescriptor::setDefault(double x, double y) {
  props_.propSetDoubleN(kOfxParamPropDefault, {x, y});
}

// Arguments come corner by corner, and so are they stored: (0, 0, 1920, 1080) gives a minimum of
// {0, 0} and a maximum of {1920, 1080}.
void Double2DParamDescriptor::setRange(double minX, double minY, double maxX, double maxY) {
  props_.propSetDoubleN(kOfxParamPropMin, {minX, minY});
  props_.propSetDoubleN(kOfxParamPropMax, {maxX, maxY});
}

void Double2DParamDescriptor::setDisplayRange(double minX, double minY, double maxX, double maxY) {
  props_.propSetDoubleN(kOfxParamPropDisplayMin, {minX, minY});
  props_.propSetDoubleN(kOfxParamPropDisplayMax, {maxX, maxY});
}

// Asks what the host offers, while the setter below writes a different property to say the plug-in
// wants it. Reading index 0 as non-zero means yes.
bool Double2DParamDescriptor::getHostHasNativeOverlayHandle() const {
  return props_.propGetInt(kOfxParamPropHasHostOverlayHandle, 0, false) != 0;
}

void Double2DParamDescriptor::setUseHostNativeOverlayHandle(bool use) {
  props_.propSetInt(kOfxParamPropUseHostOverlayHandle, use);
}

BooleanParamDescriptor::BooleanParamDescriptor(std::string name, OfxPropertySetHandle props)
    : ValueParamDescriptor(std::move(name), eBooleanParam, props) {}

void BooleanParamDescriptor::setDefault(bool value) { props_.propSetInt(kOfxParamPropDefault, value); }

ChoiceParamDescriptor::ChoiceParamDescriptor(std::string name, OfxPropertySetHandle props)
    : ValueParamDescriptor(std::move(name), eChoiceParam, props) {}

// The index follows the order of the appendOption calls, so 0 is the first option added.
void ChoiceParamDescriptor::setDefault(int index) { props_.propSetInt(kOfxParamPropDefault, index); }

// Adds an option and, if a label is given, a line about it in the hint. The hint must be set
// before the options: with an empty one the label is not recorded, and a later setHint replaces
// the lines added here.
void ChoiceParamDescriptor::appendOption(const std::string& option, const std::string& label) {
  // The current count is also the next free index, so it is read before the option is written.
  const int n = getNOptions();
  props_.propSetString(kOfxParamPropChoiceOption, option, n);
  if (label.empty()) return;
  std::string hint = getHint();
  if (hint.empty()) return;
  // A blank line separates the hint from the list. With the hint "Mode", options A and B labelled
  // "first" and "second" give "Mode", an empty line, "A: first" and then "B: second".
  hint += n == 0 ? "\n\n" : "\n";
  setHint(hint + option + ": " + label);
}

// Counted from the host's property, so options added through another descriptor of the same
// parameter are included.
int ChoiceParamDescriptor::getNOptions() const { return props_.propGetDimension(kOfxParamPropChoiceOption); }

void ChoiceParamDescriptor::resetOptions() { props_.propReset(kOfxParamPropChoiceOption); }

StrChoiceParamDescriptor::StrChoiceParamDescriptor(std::string name, OfxPropertySetHandle props)
    : ValueParamDescriptor(std::move(name), eStrChoiceParam, props) {}

// Takes the enum value, not the option text shown for it.
void StrChoiceParamDescriptor::setDefault(const std::string& enumValue) {
  props_.propSetString(kOfxParamPropDefault, enumValue);
}

// Two lists are filled in step: entry n of the enum list is the stored value, and entry n of the
// option list is its text. Both must be written at the same index, or a choice would map to the
// wrong value.
void StrChoiceParamDescriptor::appendOption(const std::string& enumValue, const std::string& option) {
  const int n = getNOptions();
  props_.propSetString(kOfxParamPropChoiceEnum, enumValue, n);
  props_.propSetString(kOfxParamPropChoiceOption, option, n);
}

int StrChoiceParamDescriptor::getNOptions() const { return props_.propGetDimension(kOfxParamPropChoiceOption); }

// Both lists are reset together because getNOptions looks at the option texts alone; enum values
// left behind would not be counted.
void StrChoiceParamDescriptor::resetOptions() {
  props_.propReset(kOfxParamPropChoiceOption);
  props_.propReset(kOfxParamPropChoiceEnum);
}

StringParamDescriptor::StringParamDescriptor(std::string name, OfxPropertySetHandle props)
    : ValueParamDescriptor(std::move(name), eStringParam, props) {}

void StringParamDescriptor::setDefault(const std::string& value) {
  props_.propSetString(kOfxParamPropDefault, value);
}

void StringParamDescriptor::setStringType(StringTypeEnum type) {
  props_.propSetString(kOfxParamPropStringMode, mapStringTypeEnumToString(type));
}

void StringParamDescriptor::setFilePathExists(bool exists) {
  props_.propSetInt(kOfxParamPropStringFilePathExists, exists);
}

// Derives from ParamDescriptor directly, as groups and pages do, so it has no setAnimates.
PushButtonParamDescriptor::PushButtonParamDescriptor(std::string name, OfxPropertySetHandle props)
    : ParamDescriptor(std::move(name), ePushButtonParam, props) {}

GroupParamDescriptor::GroupParamDescriptor(std::string name, OfxPropertySetHandle props)
    : ParamDescriptor(std::move(name), eGroupParam, props) {}

void GroupParamDescriptor::setOpen(bool open) { props_.propSetInt(kOfxParamPropGroupOpen, open); }

PageParamDescriptor::PageParamDescriptor(std::string name, OfxPropertySetHandle props)
    : ParamDescriptor(std::move(name), ePageParam, props) {}

// Children are listed by name, and the order of the calls is the order on the page.
void PageParamDescriptor::addChild(const ParamDescriptor& param) {
  props_.propAppendString(kOfxParamPropPageChild, param.getName());
}

// The skip marker is an entry in the same list as the children: addChild(a), addSkipRow(),
// addChild(b) gives a, the marker and b.
void PageParamDescriptor::addSkipRow() { props_.propAppendString(kOfxParamPropPageChild, kOfxParamPageSkipRow); }

void PageParamDescriptor::addSkipColumn() {
  props_.propAppendString(kOfxParamPropPageChild, kOfxParamPageSkipColumn);
}

ParamSetDescriptor::~ParamSetDescriptor() = default;

// Returns the descriptor for a name, creating it on first use. T and type must belong together,
// since the casts and the checks go by the enum value alone. The object is owned by defined_, so
// callers must not delete it or keep the pointer longer than this set.
template <class T>
T* ParamSetDescriptor::define(const std::string& name, ParamTypeEnum type) {
  if (auto it = defined_.find(name); it != defined_.end()) {
    // Without this check a name first defined as an integer and then requested as a string would
    // be cast to the wrong class.
    if (it->second->getType() != type)
      throw Exception::TypeRequest("parameter " + name + " is already defined as " +
                                   mapParamTypeEnumToString(it->second->getType()));
    return static_cast<T*>(it->second.get());
  }
  // Throws HostInadequate if the host has no parameter suite.
  const auto& suite = Private::parameterSuite();
  OfxPropertySetHandle props = nullptr;
  OfxStatus status = suite.paramDefine(paramSetHandle_, mapParamTypeEnumToString(type), name.c_str(), &props);
  if (status == kOfxStatErrExists) {
    // Defined before through another descriptor object: the same type gives that parameter.
    OfxParamHandle param = nullptr;
    // Fills props with the existing parameter's property set, which the new descriptor then wraps.
    status = suite.paramGetHandle(paramSetHandle_, name.c_str(), &param, &props);
    // There is no local descriptor to ask for the type here, so the host's own type property is
    // compared. If the lookup failed, props is not used and the status is thrown below.
    if (status == kOfxStatOK && PropertySet(props).propGetString(kOfxParamPropType) != mapParamTypeEnumToString(type))
      throw Exception::TypeRequest("parameter " + name + " is already defined with another type");
  }
  // Covers both the define call and the lookup that may have replaced its status. Nothing has been
  // stored yet, so a failed name can be tried again.
  throwSuiteStatusException(status);
  auto descriptor = std::make_unique<T>(name, props);
  // Taken before the move, because descriptor is empty afterwards. The object itself stays where
  // it is when its owner moves into the map.
  T* result = descriptor.get();
  defined_.emplace(name, std::move(descriptor));
  return result;
}

// This and the wrappers after it fix the pairing of class and enum value that define depends on.
// The enum value must equal the one the class passes to its base constructor, or a second request
// for the same name would throw.
IntParamDescriptor* ParamSetDescriptor::defineIntParam(const std::string& name) {
  return define<IntParamDescriptor>(name, eIntParam);
}
DoubleParamDescriptor* ParamSetDescriptor::defineDoubleParam(const std::string& name) {
  return define<DoubleParamDescriptor>(name, eDoubleParam);
}
Double2DParamDescriptor* ParamSetDescriptor::defineDouble2DParam(const std::string& name) {
  return define<Double2DParamDescriptor>(name, eDouble2DParam);
}
BooleanParamDescriptor* ParamSetDescriptor::defineBooleanParam(const std::string& name) {
  return define<BooleanParamDescriptor>(name, eBooleanParam);
}
ChoiceParamDescriptor* ParamSetDescriptor::defineChoiceParam(const std::string& name) {
  return define<ChoiceParamDescriptor>(name, eChoiceParam);
}
StrChoiceParamDescriptor* ParamSetDescriptor::defineStrChoiceParam(const std::string& name) {
  return define<StrChoiceParamDescriptor>(name, eStrChoiceParam);
}
StringParamDescriptor* ParamSetDescriptor::defineStringParam(const std::string& name) {
  return define<StringParamDescriptor>(name, eStringParam);
}
PushButtonParamDescriptor* ParamSetDescriptor::definePushButtonParam(const std::string& name) {
  return define<PushButtonParamDescriptor>(name, ePushButtonParam);
}
GroupParamDescriptor* ParamSetDescriptor::defineGroupParam(const std::string& name) {
  return define<GroupParamDescriptor>(name, eGroupParam);
}
PageParamDescriptor* ParamSetDescriptor::definePageParam(const std::string& name) {
  return define<PageParamDescriptor>(name, ePageParam);
}

// Finds only what was defined through this object. A parameter known to the host but never
// requested here gives null, and the host is not asked.
ParamDescriptor* ParamSetDescriptor::getParamDescriptor(const std::string& name) const {
  const auto it = defined_.find(name);
  return it == defined_.end() ? nullptr : it->second.get();
}

}  // namespace OFX
