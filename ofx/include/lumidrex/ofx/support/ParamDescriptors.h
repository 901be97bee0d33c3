#pragma once
// Parameter descriptors, defined by the plug-in while the host describes the effect.
// The descriptor set owns them; a name defined a second time with the same type gives the
// descriptor that exists, with another type Exception::TypeRequest.

#include <map>
#include <memory>
#include <string>

#include "lumidrex/ofx/api/Param.h"
#include "lumidrex/ofx/support/Enums.h"
#include "lumidrex/ofx/support/PropertySet.h"

namespace OFX {

class GroupParamDescriptor;

class ParamDescriptor {
 public:
  ParamDescriptor(std::string name, ParamTypeEnum type, OfxPropertySetHandle props);
  virtual ~ParamDescriptor() = default;
  ParamDescriptor(const ParamDescriptor&) = delete;
  ParamDescriptor& operator=(const ParamDescriptor&) = delete;

  const std::string& getName() const { return name_; }
  ParamTypeEnum getType() const { return type_; }
  PropertySet& getPropertySet() { return props_; }

  std::string getHint() const;

  void setLabel(const std::string& label);
  void setLabels(const std::string& label, const std::string& shortLabel, const std::string& longLabel);
  void setHint(const std::string& hint);
  void setScriptName(const std::string& scriptName);
  void setIsSecret(bool secret);
  void setEnabled(bool enabled);
  void setParent(const GroupParamDescriptor& group);
  void setIsPersistant(bool persistent);
  void setEvaluateOnChange(bool evaluate);
  void setCanUndo(bool canUndo);

 protected:
  std::string name_;
  ParamTypeEnum type_;
  PropertySet props_;
};

// Parameters that hold a value.
class ValueParamDescriptor : public ParamDescriptor {
 public:
  using ParamDescriptor::ParamDescriptor;
  void setAnimates(bool animates);
};

class IntParamDescriptor : public ValueParamDescriptor {
 public:
  IntParamDescriptor(std::string name, OfxPropertySetHandle props);
  void setDefault(int value);
  void setRange(int min, int max);
  void setDisplayRange(int min, int max);
};

// What doubles of any dimension share.
class BaseDoubleParamDescriptor : public ValueParamDescriptor {
 public:
  using ValueParamDescriptor::ValueParamDescriptor;
  void setDoubleType(DoubleTypeEnum type);
  void setIncrement(double increment);
  void setDigits(int digits);
};

class DoubleParamDescriptor : public BaseDoubleParamDescriptor {
 public:
  DoubleParamDescriptor(std::string name, OfxPropertySetHandle props);
  void setDefault(double value);
  void setRange(double min, double max);
  void setDisplayRange(double min, double max);
};

class Double2DParamDescriptor : public BaseDoubleParamDescriptor {
 public:
  Double2DParamDescriptor(std::string name, OfxPropertySetHandle props);
  void setDefault(double x, double y);
  void setRange(double minX, double minY, double maxX, double maxY);
  void setDisplayRange(double minX, double minY, double maxX, double maxY);
  // True when the host draws an on-screen handle for this parameter if asked to.
  bool getHostHasNativeOverlayHandle() const;
  void setUseHostNativeOverlayHandle(bool use);
};

class BooleanParamDescriptor : public ValueParamDescriptor {
 public:
  BooleanParamDescriptor(std::string name, OfxPropertySetHandle props);
  void setDefault(bool value);
};

// Options by index. appendOption with a label also adds a line "option: label" to the hint
// (after an empty line before the first option) when the hint is not empty.
class ChoiceParamDescriptor : public ValueParamDescriptor {
 public:
  ChoiceParamDescriptor(std::string name, OfxPropertySetHandle props);
  void setDefault(int index);
  void appendOption(const std::string& option, const std::string& label = "");
  int getNOptions() const;
  void resetOptions();
};

// Options by enumeration text; the value and the default are enumeration texts.
class StrChoiceParamDescriptor : public ValueParamDescriptor {
 public:
  StrChoiceParamDescriptor(std::string name, OfxPropertySetHandle props);
  void setDefault(const std::string& enumValue);
  void appendOption(const std::string& enumValue, const std::string& option);
  int getNOptions() const;
  void resetOptions();
};

class StringParamDescriptor : public ValueParamDescriptor {
 public:
  StringParamDescriptor(std::string name, OfxPropertySetHandle props);
  void setDefault(const std::string& value);
  void setStringType(StringTypeEnum type);
  void setFilePathExists(bool exists);
};

class PushButtonParamDescriptor : public ParamDescriptor {
 public:
  PushButtonParamDescriptor(std::string name, OfxPropertySetHandle props);
};

class GroupParamDescriptor : public ParamDescriptor {
 public:
  GroupParamDescriptor(std::string name, OfxPropertySetHandle props);
  void setOpen(bool open);
};

// Children appear in the order they are added.
class PageParamDescriptor : public ParamDescriptor {
 public:
  PageParamDescriptor(std::string name, OfxPropertySetHandle props);
  void addChild(const ParamDescriptor& param);
  void addSkipRow();
  void addSkipColumn();
};

class ParamSetDescriptor {
 public:
  ParamSetDescriptor() = default;
  virtual ~ParamSetDescriptor();
  ParamSetDescriptor(const ParamSetDescriptor&) = delete;
  ParamSetDescriptor& operator=(const ParamSetDescriptor&) = delete;

  OfxParamSetHandle getParamSetHandle() const { return paramSetHandle_; }

  IntParamDescriptor* defineIntParam(const std::string& name);
  DoubleParamDescriptor* defineDoubleParam(const std::string& name);
  Double2DParamDescriptor* defineDouble2DParam(const std::string& name);
  BooleanParamDescriptor* defineBooleanParam(const std::string& name);
  ChoiceParamDescriptor* defineChoiceParam(const std::string& name);
  StrChoiceParamDescriptor* defineStrChoiceParam(const std::string& name);
  StringParamDescriptor* defineStringParam(const std::string& name);
  PushButtonParamDescriptor* definePushButtonParam(const std::string& name);
  GroupParamDescriptor* defineGroupParam(const std::string& name);
  PageParamDescriptor* definePageParam(const std::string& name);

  // A descriptor defined through this set, or null.
  ParamDescriptor* getParamDescriptor(const std::string& name) const;

 protected:
  void setParamSetHandle(OfxParamSetHandle handle) { paramSetHandle_ = handle; }

 private:
  template <class T>
  T* define(const std::string& name, ParamTypeEnum type);

  OfxParamSetHandle paramSetHandle_ = nullptr;
  std::map<std::string, std::unique_ptr<ParamDescriptor>> defined_;
};

}  // namespace OFX
