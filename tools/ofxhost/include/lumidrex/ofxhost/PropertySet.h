#pragma once
// A host-side OpenFX property set. Properties are declared by the host with a type, a
// dimension and defaults; the plug-in may only read and write declared properties with the
// matching accessor (kOfxStatErrUnknown, kOfxStatErrValue, kOfxStatErrBadIndex otherwise).
// A property may follow another until it is set itself (short and long labels follow the
// label, display ranges follow the range).

#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "lumidrex/ofx/api/Core.h"

namespace lumidrex::ofxhost {

enum class PropType { Int, Double, String, Pointer };

using PropValues = std::variant<std::vector<int>, std::vector<double>, std::vector<std::string>, std::vector<void*>>;

// dimension 0: any number of values.
struct Property {
  PropType type;
  int dimension;
  PropValues values;
  PropValues defaults;
  bool set_explicitly = false;
  std::vector<std::string> followers;
};

class PropertySet {
 public:
  explicit PropertySet(std::string kind);
  PropertySet(const PropertySet& other);
  PropertySet& operator=(const PropertySet&) = delete;
  virtual ~PropertySet();

  // The set behind a handle, or null when the handle is not a live property set.
  static PropertySet* from(OfxPropertySetHandle handle);
  OfxPropertySetHandle handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }
  const std::string& kind() const { return kind_; }

  // Declarations.
  void add_int(const std::string& name, int dimension, std::vector<int> defaults);
  void add_double(const std::string& name, int dimension, std::vector<double> defaults);
  void add_string(const std::string& name, int dimension, std::vector<std::string> defaults);
  void add_pointer(const std::string& name, int dimension = 1);
  // follower takes leader's values on every set of leader until follower is set itself.
  void follow(const std::string& follower, const std::string& leader);
  bool has(const std::string& name) const;

  // Host-side access; unknown names and wrong types raise std::out_of_range.
  int get_int(const std::string& name, int index = 0) const;
  double get_double(const std::string& name, int index = 0) const;
  std::string get_string(const std::string& name, int index = 0) const;
  void* get_pointer(const std::string& name, int index = 0) const;
  std::vector<int> get_ints(const std::string& name) const;
  std::vector<double> get_doubles(const std::string& name) const;
  std::vector<std::string> get_strings(const std::string& name) const;
  int dimension(const std::string& name) const;
  void set_int(const std::string& name, int value, int index = 0);
  void set_double(const std::string& name, double value, int index = 0);
  void set_string(const std::string& name, const std::string& value, int index = 0);
  void set_pointer(const std::string& name, void* value, int index = 0);
  void set_ints(const std::string& name, const std::vector<int>& values);
  void set_doubles(const std::string& name, const std::vector<double>& values);
  void set_strings(const std::string& name, const std::vector<std::string>& values);

  // Suite-side access (the property suite of the host).
  template <class T>
  OfxStatus suite_set(const char* name, int index, const T& value);
  template <class T>
  OfxStatus suite_set_n(const char* name, int count, const T* values);
  template <class T>
  OfxStatus suite_get(const char* name, int index, T* out);
  OfxStatus suite_get_string(const char* name, int index, char** out);
  OfxStatus suite_reset(const char* name);
  OfxStatus suite_dimension(const char* name, int* count);

  // A copy of every property, in name order.
  std::map<std::string, Property> snapshot() const;

 private:
  Property* find(const std::string& name);
  const Property& at(const std::string& name) const;
  template <class T>
  void set_values(const std::string& name, std::vector<T> values);
  void propagate(Property& leader);

  std::string kind_;
  mutable std::recursive_mutex mutex_;
  std::map<std::string, Property> props_;
};

}  // namespace lumidrex::ofxhost
