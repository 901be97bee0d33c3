#pragma once
// Typed access to one OpenFX property set through the host's property suite.
//
// Every call raises Exception::PropertyUnknownToHost when the host does not know the
// property and Exception::Suite for other failures, unless throwOnFailure is false; the
// getters then return 0, an empty text or a null pointer.

#include <string>
#include <vector>

#include "lumidrex/ofx/api/Property.h"

namespace OFX {

class PropertySet {
 public:
  explicit PropertySet(OfxPropertySetHandle handle = nullptr) : handle_(handle) {}

  OfxPropertySetHandle propSetHandle() const { return handle_; }
  void propSetHandle(OfxPropertySetHandle handle) { handle_ = handle; }
  bool isValid() const { return handle_ != nullptr; }

  void propSetPointer(const char* property, void* value, int index = 0, bool throwOnFailure = true);
  void propSetString(const char* property, const std::string& value, int index = 0, bool throwOnFailure = true);
  void propSetDouble(const char* property, double value, int index = 0, bool throwOnFailure = true);
  void propSetInt(const char* property, int value, int index = 0, bool throwOnFailure = true);
  void propSetStringN(const char* property, const std::vector<std::string>& values, bool throwOnFailure = true);
  void propSetDoubleN(const char* property, const std::vector<double>& values, bool throwOnFailure = true);
  void propSetIntN(const char* property, const std::vector<int>& values, bool throwOnFailure = true);
  // Sets index = current dimension, appending to a variable-dimension property.
  void propAppendString(const char* property, const std::string& value, bool throwOnFailure = true);

  void* propGetPointer(const char* property, int index = 0, bool throwOnFailure = true) const;
  std::string propGetString(const char* property, int index = 0, bool throwOnFailure = true) const;
  double propGetDouble(const char* property, int index = 0, bool throwOnFailure = true) const;
  int propGetInt(const char* property, int index = 0, bool throwOnFailure = true) const;
  std::vector<std::string> propGetStringN(const char* property, bool throwOnFailure = true) const;
  std::vector<double> propGetDoubleN(const char* property, bool throwOnFailure = true) const;
  std::vector<int> propGetIntN(const char* property, bool throwOnFailure = true) const;

  int propGetDimension(const char* property, bool throwOnFailure = true) const;
  void propReset(const char* property, bool throwOnFailure = true);

 private:
  OfxPropertySetHandle handle_;
};

}  // namespace OFX
