/*
 * Typed wrappers through which an effect instance reads and changes the parameters the host keeps
 * for it. The way in is a ParamSet, the base of ImageEffect: a derived class gives it the host's
 * handle, then code asks for a parameter by name through the fetch call of the wanted type. The
 * wrapper is kept in the set's map under its name and handed out as a plain pointer. A wrapper has
 * no field for the value, default or keys, only its name, type and two host handles, so reads and
 * writes go through those handles rather than a local copy.
 */
#pragma once
// Parameter instances of an effect instance. The parameter set owns every parameter it
// hands out; fetching a name as another type than the host holds raises
// Exception::TypeRequest, fetching a name the host lacks Exception::Suite.
//
// getValue reads the value at the host's current time; getValueAtTime at a given time.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "lumidrex/ofx/api/Param.h"
#include "lumidrex/ofx/support/Enums.h"
#include "lumidrex/ofx/support/PropertySet.h"

namespace OFX {

// Identity and display properties shared by all parameter kinds. Copying is deleted, so code
// passes the pointer it fetched and does not duplicate the wrapper.
class Param {
 public:
  Param(std::string name, ParamTypeEnum type, OfxParamHandle handle, OfxPropertySetHandle props);
  // Must stay virtual: ParamSet stores the concrete types as unique_ptr<Param> and destroys them
  // through this base.
  virtual ~Param() = default;
  Param(const Param&) = delete;
  Param& operator=(const Param&) = delete;

  const std::string& getName() const { return name_; }
  ParamTypeEnum getType() const { return type_; }
  OfxParamHandle getHandle() const { return handle_; }
  PropertySet& getPropertySet() { return props_; }

  std::string getLabel() const;
  void getLabels(std::string& label, std::string& shortLabel, std::string& longLabel) const;
  std::string getHint() const;
  // Script name and parent can be read here but have no setter on the instance; ParamDescriptor
  // sets them while the effect is described.
  std::string getScriptName() const;
  std::string getParentName() const;
  bool getIsSecret() const;
  bool getIsEnable() const;
  bool getEvaluateOnChange() const;

  void setLabel(const std::string& label);
  void setLabels(const std::string& label, const std::string& shortLabel, const std::string& longLabel);
  void setHint(const std::string& hint);
  void setIsSecret(bool secret);
  void setEnabled(bool enabled);
  void setEvaluateOnChange(bool evaluate);

 protected:
  std::string name_;
  ParamTypeEnum type_;
  OfxParamHandle handle_;
  // A second host handle beside handle_: this one addresses the parameter's property set, handle_
  // the parameter itself.
  PropertySet props_;
};

// Parameters that hold a value, with animation keys.
class ValueParam : public Param {
 public:
  using Param::Param;
  bool getIsAnimating() const;
  unsigned int getNumKeys() const;
  // nthKey is a signed index while getNumKeys returns unsigned, so loops need a cast. Test the
  // result of getKeyIndex for -1 before passing it on to this call.
  double getKeyTime(int nthKey) const;
  // Index of the key at, after or before time; -1 when there is none.
  int getKeyIndex(double time, KeySearchEnum searchDirection) const;
  void deleteKeyAtTime(double time);
  void deleteAllKeys();
};

// The constructor takes no ParamTypeEnum, unlike the one inherited by ValueParam; the class has to
// supply its own type to the base. The other concrete parameter classes follow the same pattern.
class IntParam : public ValueParam {
 public:
  IntParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props);
  void setDefault(int value);
  int getDefault() const;
  void setRange(int min, int max);
  void setDisplayRange(int min, int max);
  void getRange(int& min, int& max) const;
  // The reference form forwards to the returning form. If that raises, the assignment never
  // happens and the caller's variable keeps its old value. The inline reference forms in the
  // classes below behave alike.
  void getValue(int& value) const { value = getValue(); }
  int getValue() const;
  void getValueAtTime(double time, int& value) const { value = getValueAtTime(time); }
  int getValueAtTime(double time) const;
  void setValue(int value);
  void setValueAtTime(double time, int value);
};

class DoubleParam : public ValueParam {
 public:
  DoubleParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props);
  void setDefault(double value);
  double getDefault() const;
  void setRange(double min, double max);
  void setDisplayRange(double min, double max);
  void getRange(double& min, double& max) const;
  void getValue(double& value) const { value = getValue(); }
  double getValue() const;
  void getValueAtTime(double time, double& value) const { value = getValueAtTime(time); }
  double getValueAtTime(double time) const;
  void setValue(double value);
  void setValueAtTime(double time, double value);
};

// Both components are read and written together, as two doubles or one OfxPointD. There are no
// range calls here; Double2DParamDescriptor has them.
class Double2DParam : public ValueParam {
 public:
  Double2DParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props);
  void setDefault(double x, double y);
  OfxPointD getDefault() const;
  void getValue(double& x, double& y) const;
  OfxPointD getValue() const;
  void getValueAtTime(double time, double& x, double& y) const;
  OfxPointD getValueAtTime(double time) const;
  void setValue(double x, double y);
  void setValueAtTime(double time, double x, double y);
};

class BooleanParam : public ValueParam {
 public:
  BooleanParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props);
  void setDefault(bool value);
  bool getDefault() const;
  void getValue(bool& value) const { value = getValue(); }
  bool getValue() const;
  void getValueAtTime(double time, bool& value) const { value = getValueAtTime(time); }
  bool getValueAtTime(double time) const;
  void setValue(bool value);
  void setValueAtTime(double time, bool value);
};

// The value is an option index. Options may be reset and appended at any time; the label
// of an appended option is not kept by the instance.
class ChoiceParam : public ValueParam {
 public:
  ChoiceParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props);
  void setDefault(int index);
  int getDefault() const;
  void getValue(int& index) const { index = getValue(); }
  int getValue() const;
  void getValueAtTime(double time, int& index) const { index = getValueAtTime(time); }
  int getValueAtTime(double time) const;
  // Only the position is passed, not the option's text. If options are reset and appended in
  // another order, index 1 names whichever option is now second.
  void setValue(int index);
  void setValueAtTime(double time, int index);
  int getNOptions() const;
  void appendOption(const std::string& option, const std::string& label = "");
  void setOption(int index, const std::string& option);
  void getOption(int index, std::string& option) const { option = getOption(index); }
  std::string getOption(int index) const;
  void resetOptions();
};

// The value is an enumeration text.
class StrChoiceParam : public ValueParam {
 public:
  StrChoiceParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props);
  void setDefault(const std::string& enumValue);
  std::string getDefault() const;
  void getValue(std::string& enumValue) const { enumValue = getValue(); }
  std::string getValue() const;
  void getValueAtTime(double time, std::string& enumValue) const { enumValue = getValueAtTime(time); }
  std::string getValueAtTime(double time) const;
  void setValue(const std::string& enumValue);
  void setValueAtTime(double time, const std::string& enumValue);
  int getNOptions() const;
  // The enumeration text comes first and the displayed option second, whereas
  // ChoiceParam::appendOption starts with the option. Both arguments are strings, so swapping them
  // still compiles.
  void appendOption(const std::string& enumValue, const std::string& option);
  std::string getOption(int index) const;
  std::string getEnum(int index) const;
  void resetOptions();
};

class StringParam : public ValueParam {
 public:
  StringParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props);
  void setDefault(const std::string& value);
  std::string getDefault() const;
  void getValue(std::string& value) const { value = getValue(); }
  std::string getValue() const;
  void getValueAtTime(double time, std::string& value) const { value = getValueAtTime(time); }
  std::string getValueAtTime(double time) const;
  void setValue(const std::string& value);
  void setValueAtTime(double time, const std::string& value);
};

// Derives from Param directly, as do the group and page types, so it has no value, default or
// animation keys.
class PushButtonParam : public Param {
 public:
  PushButtonParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props);
};

class GroupParam : public Param {
 public:
  GroupParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props);
};

class PageParam : public Param {
 public:
  PageParam(std::string name, OfxParamHandle handle, OfxPropertySetHandle props);
};

// Owner of the fetched wrappers. Callers must not delete a fetched pointer, nor use it after the
// set is gone. As a base class it is destroyed after the derived effect's own destructor and
// members, so those may still use their parameters.
class ParamSet {
 public:
  ParamSet() = default;
  virtual ~ParamSet();
  ParamSet(const ParamSet&) = delete;
  ParamSet& operator=(const ParamSet&) = delete;

  OfxParamSetHandle getParamSetHandle() const { return handle_; }

  // Ask this first for an optional parameter, because fetching a name the host lacks raises.
  bool paramExists(const std::string& name) const;
  // eDummyParam when the host has no such parameter.
  ParamTypeEnum getParamType(const std::string& name) const;

  IntParam* fetchIntParam(const std::string& name) const;
  DoubleParam* fetchDoubleParam(const std::string& name) const;
  Double2DParam* fetchDouble2DParam(const std::string& name) const;
  BooleanParam* fetchBooleanParam(const std::string& name) const;
  ChoiceParam* fetchChoiceParam(const std::string& name) const;
  StrChoiceParam* fetchStrChoiceParam(const std::string& name) const;
  StringParam* fetchStringParam(const std::string& name) const;
  PushButtonParam* fetchPushButtonParam(const std::string& name) const;
  GroupParam* fetchGroupParam(const std::string& name) const;
  PageParam* fetchPageParam(const std::string& name) const;

  // Groups the changes between the two calls into one undo step.
  void beginEditBlock(const std::string& name);
  // Has to be reached for every beginEditBlock, also when a setter in between raises; no scope
  // object closes the block.
  void endEditBlock();

 protected:
  // Writes the handle without taking mutex_, so call it while the derived object is being set up,
  // before any fetch and before other threads can see the set.
  void setParamSetHandle(OfxParamSetHandle handle) { handle_ = handle; }

 private:
  // T appears only in the return type and cannot be deduced, so callers name it. T and type must
  // describe the same kind, for instance IntParam with the integer enumerator, since the map holds
  // plain Param pointers.
  template <class T>
  T* fetch(const std::string& name, ParamTypeEnum type) const;

  OfxParamSetHandle handle_ = nullptr;
  // Mutable, like the map below, because the fetch calls are const yet have to lock and add
  // entries.
  mutable std::mutex mutex_;
  // Keyed by name, so a name has at most one wrapper. The map holds pointers, so adding entries
  // leaves the wrappers already handed out at their addresses.
  mutable std::map<std::string, std::unique_ptr<Param>> fetched_;
};

}  // namespace OFX
