/*
 * Implements the fake host: property, parameter and image effect suites that work on plain structs
 * in memory. A handle is the address of a fake struct, made by handle_of and cast back inside each
 * suite function, so the struct must stay in place while its handle is in use. The host's fetch
 * function hands out the three static suite tables, and install_fake_host passes that host to the
 * support layer. Tests then drive the support layer and read or seed the structs directly. Errors
 * come back as status codes, which lets tests see how the layer turns them into exceptions.
 */
#include "FakeSuites.h"

#include <cstdarg>

#include "lumidrex/ofx/support/Host.h"

namespace lumidrex::ofx::test {
namespace {

// Reverses handle_of. A null handle stays null, which the get and set functions answer with
// kOfxStatErrBadHandle.
FakePropertySet* props(OfxPropertySetHandle h) { return reinterpret_cast<FakePropertySet*>(h); }

// Writes one value of type T. The first write to a new name fixes its type, and a later write of
// another type gives kOfxStatErrValue. A strict set refuses names it doesn't hold yet.
template <class T>
OfxStatus set_one(OfxPropertySetHandle h, const char* name, int index, T value) {
  auto* set = props(h);
  if (!set) return kOfxStatErrBadHandle;
  auto it = set->values.find(name);
  if (it == set->values.end()) {
    if (set->strict) return kOfxStatErrUnknown;
    it = set->values.emplace(name, std::vector<T>{}).first;
  }
  auto* values = std::get_if<std::vector<T>>(&it->second);
  if (!values) return kOfxStatErrValue;
  // An index equal to the size is allowed and appends, so a list grows one step at a time without
  // gaps. With two values stored, index 1 overwrites, 2 appends and 3 is kOfxStatErrBadIndex.
  if (index < 0 || index > static_cast<int>(values->size())) return kOfxStatErrBadIndex;
  if (index == static_cast<int>(values->size()))
    values->push_back(value);
  else
    (*values)[static_cast<std::size_t>(index)] = value;
  // Only writes that succeeded are logged, so tests can check the exact sequence of indices used.
  set->calls.push_back("set " + std::string(name) + " " + std::to_string(index));
  return kOfxStatOK;
}

// Writes indices 0 to count - 1 in order and stops at the first failure, keeping what was written
// before it. A list that was longer keeps its tail: three values over a list of four leave the
// fourth. T(values[i]) turns a C string into the stored std::string.
template <class T, class In>
OfxStatus set_n(OfxPropertySetHandle h, const char* name, int count, const In* values) {
  for (int i = 0; i < count; ++i)
    if (const auto s = set_one<T>(h, name, i, T(values[i])); s != kOfxStatOK) return s;
  return kOfxStatOK;
}

// Reads never create a name, so an absent one is kOfxStatErrUnknown even in a set that isn't
// strict. Here the index must be below the size, and *out is untouched on failure.
template <class T>
OfxStatus get_one(OfxPropertySetHandle h, const char* name, int index, T* out) {
  auto* set = props(h);
  if (!set) return kOfxStatErrBadHandle;
  const auto it = set->values.find(name);
  if (it == set->values.end()) return kOfxStatErrUnknown;
  const auto* values = std::get_if<std::vector<T>>(&it->second);
  if (!values) return kOfxStatErrValue;
  if (index < 0 || index >= static_cast<int>(values->size())) return kOfxStatErrBadIndex;
  *out = (*values)[static_cast<std::size_t>(index)];
  return kOfxStatOK;
}

template <class T>
OfxStatus get_n(OfxPropertySetHandle h, const char* name, int count, T* out) {
  for (int i = 0; i < count; ++i)
    if (const auto s = get_one<T>(h, name, i, out + i); s != kOfxStatOK) return s;
  return kOfxStatOK;
}

// Strings need their own getter because the suite hands out a char pointer and not a std::string.
// The pointer refers to the stored text, so it holds only until that value is changed or its list
// grows.
OfxStatus get_string(OfxPropertySetHandle h, const char* name, int index, char** out) {
  auto* set = props(h);
  if (!set) return kOfxStatErrBadHandle;
  const auto it = set->values.find(name);
  if (it == set->values.end()) return kOfxStatErrUnknown;
  auto* values = std::get_if<std::vector<std::string>>(&it->second);
  if (!values) return kOfxStatErrValue;
  if (index < 0 || index >= static_cast<int>(values->size())) return kOfxStatErrBadIndex;
  *out = (*values)[static_cast<std::size_t>(index)].data();
  return kOfxStatOK;
}

// Empties the list but keeps the name and its type. The name therefore stays known to a strict
// set, and its dimension becomes 0.
OfxStatus reset(OfxPropertySetHandle h, const char* name) {
  auto* set = props(h);
  const auto it = set->values.find(name);
  if (it == set->values.end()) return kOfxStatErrUnknown;
  std::visit([](auto& v) { v.clear(); }, it->second);
  set->calls.push_back("reset " + std::string(name));
  return kOfxStatOK;
}

// An absent name in a set that isn't strict counts as an empty list, so a caller that appends at
// the current dimension starts at index 0.
OfxStatus dimension(OfxPropertySetHandle h, const char* name, int* count) {
  auto* set = props(h);
  const auto it = set->values.find(name);
  if (it == set->values.end()) {
    *count = 0;
    return set->strict ? kOfxStatErrUnknown : kOfxStatOK;
  }
  *count = static_cast<int>(std::visit([](auto& v) { return v.size(); }, it->second));
  return kOfxStatOK;
}

// The entries are matched to the suite's members by position, so their order must be that of
// OfxPropertySuiteV1: single setters, N setters, single getters, N getters, then reset and
// dimension. Within each group the types run pointer, string, double, int.
const OfxPropertySuiteV1 kPropertySuite = {
    [](OfxPropertySetHandle h, const char* n, int i, void* v) { return set_one<void*>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, const char* v) { return set_one<std::string>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, double v) { return set_one<double>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, int v) { return set_one<int>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int c, void* const* v) { return set_n<void*>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n, int c, const char* const* v) { return set_n<std::string>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n, int c, const double* v) { return set_n<double>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n, int c, const int* v) { return set_n<int>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n, int i, void** v) { return get_one<void*>(h, n, i, v); },
    get_string,
    [](OfxPropertySetHandle h, const char* n, int i, double* v) { return get_one<double>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, int* v) { return get_one<int>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int c, void** v) { return get_n<void*>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n, int c, char** v) {
      for (int i = 0; i < c; ++i)
        if (const auto s = get_string(h, n, i, v + i); s != kOfxStatOK) return s;
      return kOfxStatOK;
    },
    [](OfxPropertySetHandle h, const char* n, int c, double* v) { return get_n<double>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n, int c, int* v) { return get_n<int>(h, n, c, v); },
    reset,
    dimension,
};

FakeParam* param(OfxParamHandle h) { return reinterpret_cast<FakeParam*>(h); }

// A name can be defined once, whatever the type; a second try gives kOfxStatErrExists and leaves
// the first parameter as it was.
OfxStatus param_define(OfxParamSetHandle h, const char* type, const char* name, OfxPropertySetHandle* out) {
  auto* set = reinterpret_cast<FakeParamSet*>(h);
  if (set->params.count(name)) return kOfxStatErrExists;
  auto p = std::make_unique<FakeParam>();
  p->type = type;
  p->props.values[kOfxParamPropType] = std::vector<std::string>{type};
  p->props.values[kOfxPropName] = std::vector<std::string>{name};
  // Reads of absent names fail, so the hint starts as one empty string and the choice and page
  // lists start empty. A read of the hint at index 0 then succeeds before any setter has run.
  p->props.values[kOfxParamPropHint] = std::vector<std::string>{""};
  p->props.values[kOfxParamPropChoiceOption] = std::vector<std::string>{};
  p->props.values[kOfxParamPropChoiceEnum] = std::vector<std::string>{};
  p->props.values[kOfxParamPropPageChild] = std::vector<std::string>{};
  // The handle stays valid after the move below, because the FakeParam lives on the heap and only
  // its unique_ptr moves into the map.
  if (out) *out = handle_of(p->props);
  set->params.emplace(name, std::move(p));
  ++set->defines;
  return kOfxStatOK;
}

OfxStatus param_get_handle(OfxParamSetHandle h, const char* name, OfxParamHandle* out, OfxPropertySetHandle* props) {
  auto* set = reinterpret_cast<FakeParamSet*>(h);
  const auto it = set->params.find(name);
  if (it == set->params.end()) return kOfxStatErrUnknown;
  *out = reinterpret_cast<OfxParamHandle>(it->second.get());
  if (props) *props = handle_of(it->second->props);
  return kOfxStatOK;
}

// Integers and doubles only: enough for the layer's value calls.
OfxStatus param_get_value(OfxParamHandle h, ...) {
  auto* p = param(h);
  va_list args;
  va_start(args, h);
  // The stored type picks the argument type, and the number of stored values sets how many
  // pointers are read. A test must therefore size the vector first: doubles = {60} serves a call
  // with one double pointer, while an empty vector writes nothing and still returns kOfxStatOK.
  if (p->type == kOfxParamTypeDouble || p->type == kOfxParamTypeDouble2D) {
    for (double v : p->doubles) *va_arg(args, double*) = v;
  } else if (p->type == kOfxParamTypeString || p->type == kOfxParamTypeStrChoice) {
    *va_arg(args, char**) = p->text.data();
  } else {
    for (int v : p->ints) *va_arg(args, int*) = v;
  }
  va_end(args);
  return kOfxStatOK;
}

// Overwrites the values already stored and never adds any, so the vector's size must match the
// number of arguments here too.
OfxStatus param_set_value(OfxParamHandle h, ...) {
  auto* p = param(h);
  va_list args;
  va_start(args, h);
  if (p->type == kOfxParamTypeDouble || p->type == kOfxParamTypeDouble2D) {
    // Variadic arguments are promoted, so a float passed by the caller arrives as a double and
    // must be read as one.
    for (double& v : p->doubles) v = va_arg(args, double);
  } else if (p->type == kOfxParamTypeString || p->type == kOfxParamTypeStrChoice) {
    p->text = va_arg(args, const char*);
  } else {
    for (int& v : p->ints) v = va_arg(args, int);
  }
  va_end(args);
  return kOfxStatOK;
}

// The braces set every member to null first, so only the four functions assigned here can be
// called.
OfxParameterSuiteV1 make_param_suite() {
  OfxParameterSuiteV1 s{};
  s.paramDefine = param_define;
  s.paramGetHandle = param_get_handle;
  s.paramGetValue = param_get_value;
  s.paramSetValue = param_set_value;
  return s;
}
const OfxParameterSuiteV1 kParamSuite = make_param_suite();

OfxImageEffectSuiteV1 make_effect_suite() {
  OfxImageEffectSuiteV1 s{};
  s.getPropertySet = [](OfxImageEffectHandle h, OfxPropertySetHandle* out) {
    *out = handle_of(reinterpret_cast<FakeEffect*>(h)->props);
    return kOfxStatOK;
  };
  s.getParamSet = [](OfxImageEffectHandle h, OfxParamSetHandle* out) {
    *out = handle_of(reinterpret_cast<FakeEffect*>(h)->params);
    return kOfxStatOK;
  };
  s.clipGetHandle = [](OfxImageEffectHandle, const char*, OfxImageClipHandle*, OfxPropertySetHandle*) {
    return kOfxStatErrUnknown;  // a host without clips
  };
  return s;
}
const OfxImageEffectSuiteV1 kEffectSuite = make_effect_suite();

FakePropertySet gHostProps;

// Only version 1 of the three suites is offered. Other names and versions get null, which is how
// the tests run without a message suite.
const void* fetch_suite(OfxPropertySetHandle, const char* name, int version) {
  const std::string n = name;
  if (version != 1) return nullptr;
  if (n == kOfxPropertySuite) return &kPropertySuite;
  if (n == kOfxParameterSuite) return &kParamSuite;
  if (n == kOfxImageEffectSuite) return &kEffectSuite;
  return nullptr;
}

OfxHost gHost{handle_of(gHostProps), fetch_suite};

}  // namespace

// The host is set before the suites are fetched. Each fixture object calls this again, and the
// tables it leads to are the same each time.
void install_fake_host() {
  OFX::Private::setHost(&gHost);
  OFX::Private::fetchSuites();
}

OfxPropertySetHandle handle_of(FakePropertySet& set) { return reinterpret_cast<OfxPropertySetHandle>(&set); }
OfxParamSetHandle handle_of(FakeParamSet& set) { return reinterpret_cast<OfxParamSetHandle>(&set); }
OfxImageEffectHandle handle_of(FakeEffect& effect) { return reinterpret_cast<OfxImageEffectHandle>(&effect); }

}  // namespace lumidrex::ofx::test
