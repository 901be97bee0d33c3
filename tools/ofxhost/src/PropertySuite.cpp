/*
 * Implements the property suite that a plug-in calls through plain function pointers. A call turns
 * the opaque handle back into a PropertySet, checks the pointers it was given and forwards to the
 * set, whose status becomes the result. The setters and most getters are templates over the value
 * type, while strings are read through functions of their own.
 */
#include "Suites.h"
#include "lumidrex/ofxhost/PropertySet.h"

namespace lumidrex::ofxhost {
namespace {

template <class T>
OfxStatus set_one(OfxPropertySetHandle h, const char* name, int index, T value) {
  auto* set = PropertySet::from(h);
  if (!set || !name) return kOfxStatErrBadHandle;
  return set->suite_set<T>(name, index, value);
}

template <class T>
OfxStatus set_n(OfxPropertySetHandle h, const char* name, int count, const T* values) {
  auto* set = PropertySet::from(h);
  // A null array is accepted only when the count leaves nothing to read.
  if (!set || !name || (count > 0 && !values)) return kOfxStatErrBadHandle;
  return set->suite_set_n<T>(name, count, values);
}

template <class T>
OfxStatus get_one(OfxPropertySetHandle h, const char* name, int index, T* value) {
  auto* set = PropertySet::from(h);
  if (!set || !name || !value) return kOfxStatErrBadHandle;
  return set->suite_get<T>(name, index, value);
}

template <class T>
OfxStatus get_n(OfxPropertySetHandle h, const char* name, int count, T* values) {
  // Values are fetched one by one, so a failure at index 2 leaves values 0 and 1 already written.
  for (int i = 0; i < count; ++i)
    if (const OfxStatus s = get_one<T>(h, name, i, values + i); s != kOfxStatOK) return s;
  return kOfxStatOK;
}

OfxStatus get_string(OfxPropertySetHandle h, const char* name, int index, char** value) {
  auto* set = PropertySet::from(h);
  if (!set || !name || !value) return kOfxStatErrBadHandle;
  return set->suite_get_string(name, index, value);
}

OfxStatus get_strings(OfxPropertySetHandle h, const char* name, int count, char** values) {
  for (int i = 0; i < count; ++i)
    if (const OfxStatus s = get_string(h, name, i, values + i); s != kOfxStatOK) return s;
  return kOfxStatOK;
}

OfxStatus reset(OfxPropertySetHandle h, const char* name) {
  auto* set = PropertySet::from(h);
  if (!set || !name) return kOfxStatErrBadHandle;
  return set->suite_reset(name);
}

OfxStatus dimension(OfxPropertySetHandle h, const char* name, int* count) {
  auto* set = PropertySet::from(h);
  if (!set || !name || !count) return kOfxStatErrBadHandle;
  return set->suite_dimension(name, count);
}

}  // namespace

// The record is filled by position, so this order must stay that of OfxPropertySuiteV1. The string
// getters sit between the pointer and double ones, just as set_one<const char*> does among the
// setters.
const OfxPropertySuiteV1 kPropertySuite = {
    set_one<void*>,       set_one<const char*>, set_one<double>, set_one<int>, set_n<void*>, set_n<const char*>,
    set_n<double>,        set_n<int>,           get_one<void*>,  get_string,   get_one<double>, get_one<int>,
    get_n<void*>,         get_strings,          get_n<double>,   get_n<int>,   reset,           dimension,
};

}  // namespace lumidrex::ofxhost
