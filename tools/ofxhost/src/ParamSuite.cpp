/*
 * Implements the host's parameter suite: a table of C functions through which a plug-in defines,
 * reads, animates and copies parameters. Functions turn the opaque handle back into an object with
 * from() and answer with a bad-handle status when that yields null. Values cross the variadic
 * boundary in write_value and read_value, whose va_arg types follow the parameter's own kind.
 * Edits to values or keys end in store, which tells the owning instance when something really
 * changed. Reads and writes without an explicit time use the instance's current time.
 */
#include <array>
#include <cstdarg>
#include <cmath>

#include "Suites.h"
#include "lumidrex/ofxhost/Effect.h"
#include "lumidrex/ofxhost/Instance.h"

namespace lumidrex::ofxhost {
namespace {

// Texts handed out stay valid for the next 63 texts read on the same thread.
const char* keep_text(const std::string& text) {
  // The ring is per thread, so no lock is needed. The 65th call on a thread reuses the first slot,
  // and the pointer returned 64 calls earlier then no longer holds its text.
  thread_local std::array<std::string, 64> ring;
  thread_local std::size_t next = 0;
  auto& slot = ring[next++ % ring.size()];
  slot = text;
  return slot.c_str();
}

// Falls back to time 0 when the owning effect has no instance behind it, as can happen when a
// descriptor's parameter is read.
double time_of(Param& p) {
  Instance* instance = p.owner().instance();
  return instance ? instance->time() : 0.0;
}

// Writes through the output pointers that the caller passed as variadic arguments: one char** for
// text, otherwise one int* or double* per dimension. The caller owns va_start and va_end. The text
// test comes first, so text parameters never reach the dimension logic.
OfxStatus write_value(Param& p, const ParamValue& v, va_list args) {
  if (p.is_text()) {
    *va_arg(args, char**) = const_cast<char*>(keep_text(v.s));
    return kOfxStatOK;
  }
  const int dim = p.dimension();
  // Without a dimension there is nothing to write, so no argument is consumed.
  if (dim == 0) return kOfxStatErrUnsupported;
  for (int i = 0; i < dim; ++i) {
    if (p.is_integer())
      *va_arg(args, int*) = static_cast<int>(v.n[static_cast<std::size_t>(i)]);
    else
      *va_arg(args, double*) = v.n[static_cast<std::size_t>(i)];
  }
  return kOfxStatOK;
}

// Mirror of write_value for incoming values, which arrive directly and not through pointers. A
// null text becomes an empty string, because assigning a null pointer to std::string is undefined.
ParamValue read_value(Param& p, va_list args) {
  ParamValue v;
  if (p.is_text()) {
    const char* text = va_arg(args, const char*);
    v.s = text ? text : "";
    return v;
  }
  // Just the selected va_arg runs, so the argument list advances by the right type. Both branches
  // then convert to double, their common type. A float passed by the plug-in has already been
  // promoted to double by the variadic call.
  for (int i = 0; i < p.dimension(); ++i)
    v.n[static_cast<std::size_t>(i)] = p.is_integer() ? va_arg(args, int) : va_arg(args, double);
  return v;
}

// A value change made by the plug-in on an instance parameter.
OfxStatus store(Param& p, bool changed) {
  // An edit that changed nothing raises no note but still counts as success.
  if (changed)
    if (Instance* instance = p.owner().instance()) instance->note_plugin_edit(p.name());
  return kOfxStatOK;
}

bool is_instance(Param& p) { return p.owner().kind() == EffectKind::instance; }

// Parameters can be defined on a plug-in or context descriptor but not on an instance, whose set
// is copied from the context descriptor when it is created. The props output is optional and is
// filled only when the definition succeeds.
OfxStatus param_define(OfxParamSetHandle set_handle, const char* type, const char* name,
                       OfxPropertySetHandle* props) {
  auto* set = ParamSet::from(set_handle);
  if (!set || !type || !name) return kOfxStatErrBadHandle;
  if (set->owner().kind() == EffectKind::instance) return kOfxStatErrUnsupported;
  Param* param = nullptr;
  const OfxStatus status = set->define(type, name, &param);
  if (status == kOfxStatOK && props) *props = param->props().handle();
  return status;
}

OfxStatus param_get_handle(OfxParamSetHandle set_handle, const char* name, OfxParamHandle* out,
                           OfxPropertySetHandle* props) {
  auto* set = ParamSet::from(set_handle);
  if (!set || !name || !out) return kOfxStatErrBadHandle;
  Param* param = set->find(name);
  // An unknown name leaves both outputs untouched and has its own status, distinct from a bad
  // handle.
  if (!param) return kOfxStatErrUnknown;
  *out = param->handle();
  if (props) *props = param->props().handle();
  return kOfxStatOK;
}

// A parameter set has no property set of its own here: the plug-in gets the one of the effect that
// owns the parameters.
OfxStatus param_set_get_property_set(OfxParamSetHandle set_handle, OfxPropertySetHandle* props) {
  auto* set = ParamSet::from(set_handle);
  if (!set || !props) return kOfxStatErrBadHandle;
  *props = set->owner().props().handle();
  return kOfxStatOK;
}

OfxStatus param_get_property_set(OfxParamHandle handle, OfxPropertySetHandle* props) {
  auto* p = Param::from(handle);
  if (!p || !props) return kOfxStatErrBadHandle;
  *props = p->props().handle();
  return kOfxStatOK;
}

OfxStatus param_get_value(OfxParamHandle handle, ...) {
  auto* p = Param::from(handle);
  if (!p) return kOfxStatErrBadHandle;
  va_list args;
  va_start(args, handle);
  // write_value takes the evaluated value as a temporary, so text must go through keep_text to
  // outlive this call.
  const OfxStatus status = write_value(*p, p->value_at(time_of(*p)), args);
  va_end(args);
  return status;
}

OfxStatus param_get_value_at_time(OfxParamHandle handle, OfxTime time, ...) {
  auto* p = Param::from(handle);
  if (!p) return kOfxStatErrBadHandle;
  va_list args;
  va_start(args, time);
  const OfxStatus status = write_value(*p, p->value_at(time), args);
  va_end(args);
  return status;
}

// Derivative and integral of doubles, numerically from the interpolated values.
ParamValue derivative(Param& p, double t) {
  // Central difference over a span of 2h = 0.002. For a value of 3t at t = 5 the samples are
  // 14.997 and 15.003, and 0.006 / 0.002 gives 3.
  constexpr double h = 1e-3;
  const auto a = p.value_at(t - h), b = p.value_at(t + h);
  return point((b.n[0] - a.n[0]) / (2 * h), (b.n[1] - a.n[1]) / (2 * h));
}

// Trapezoid rule over 256 equal steps. A constant 3 from time 10 to 14 has dt = 4/256 = 0.015625,
// and 256 steps of 3 * 0.015625 add up to 12. If t2 lies before t1, dt is negative and so the sign
// of the result flips.
ParamValue integral(Param& p, double t1, double t2) {
  constexpr int steps = 256;
  ParamValue sum = point(0, 0);
  const double dt = (t2 - t1) / steps;
  for (int i = 0; i < steps; ++i) {
    const auto a = p.value_at(t1 + i * dt), b = p.value_at(t1 + (i + 1) * dt);
    for (std::size_t k = 0; k < 2; ++k) sum.n[k] += (a.n[k] + b.n[k]) * dt / 2;
  }
  return sum;
}

// Gate for the derivative and integral calls: integer parameters and those without a dimension are
// refused before any variadic argument is touched.
bool is_double(Param& p) { return p.dimension() > 0 && !p.is_integer(); }

OfxStatus param_get_derivative(OfxParamHandle handle, OfxTime time, ...) {
  auto* p = Param::from(handle);
  if (!p) return kOfxStatErrBadHandle;
  if (!is_double(*p)) return kOfxStatErrUnsupported;
  va_list args;
  va_start(args, time);
  const OfxStatus status = write_value(*p, derivative(*p, time), args);
  va_end(args);
  return status;
}

OfxStatus param_get_integral(OfxParamHandle handle, OfxTime time1, OfxTime time2, ...) {
  auto* p = Param::from(handle);
  if (!p) return kOfxStatErrBadHandle;
  if (!is_double(*p)) return kOfxStatErrUnsupported;
  va_list args;
  va_start(args, time2);
  const OfxStatus status = write_value(*p, integral(*p, time1, time2), args);
  va_end(args);
  return status;
}

OfxStatus param_set_value(OfxParamHandle handle, ...) {
  auto* p = Param::from(handle);
  if (!p) return kOfxStatErrBadHandle;
  // Checked before the arguments are read, since read_value picks its va_arg types from the
  // parameter and needs one that holds a value.
  if (!is_instance(*p) || !p->has_value()) return kOfxStatErrUnsupported;
  va_list args;
  va_start(args, handle);
  const ParamValue v = read_value(*p, args);
  va_end(args);
  return store(*p, p->set_current(time_of(*p), v));
}

OfxStatus param_set_value_at_time(OfxParamHandle handle, OfxTime time, ...) {
  auto* p = Param::from(handle);
  if (!p) return kOfxStatErrBadHandle;
  if (!is_instance(*p) || !p->has_value()) return kOfxStatErrUnsupported;
  va_list args;
  va_start(args, time);
  const ParamValue v = read_value(*p, args);
  va_end(args);
  // Unlike param_set_value, which passes the current time to set_current, this sets a key at the
  // time given by the caller.
  return store(*p, p->set_key(time, v));
}

OfxStatus param_get_num_keys(OfxParamHandle handle, unsigned int* count) {
  auto* p = Param::from(handle);
  if (!p || !count) return kOfxStatErrBadHandle;
  *count = static_cast<unsigned int>(p->key_times().size());
  return kOfxStatOK;
}

OfxStatus param_get_key_time(OfxParamHandle handle, unsigned int nth, OfxTime* time) {
  auto* p = Param::from(handle);
  if (!p || !time) return kOfxStatErrBadHandle;
  const auto times = p->key_times();
  // nth is unsigned, so the upper bound is the only check needed. With no keys, any index is
  // refused.
  if (nth >= times.size()) return kOfxStatErrBadIndex;
  *time = times[nth];
  return kOfxStatOK;
}

// Finds a key at (direction 0), after (positive) or before (negative) a time. With keys at 1, 5
// and 9 and time 5, the results are index 1, 2 and 0. The first or last match is the nearest one
// only while key_times returns ascending times. Direction 0 compares doubles exactly, so time
// 5.001 finds nothing and gives kOfxStatFailed.
OfxStatus param_get_key_index(OfxParamHandle handle, OfxTime time, int direction, int* index) {
  auto* p = Param::from(handle);
  if (!p || !index) return kOfxStatErrBadHandle;
  const auto times = p->key_times();
  for (int i = 0; i < static_cast<int>(times.size()); ++i) {
    const double t = times[static_cast<std::size_t>(i)];
    if ((direction == 0 && t == time) || (direction > 0 && t > time)) {
      *index = i;
      return kOfxStatOK;
    }
  }
  // Scans from the end, so that the first hit is the latest key before the given time.
  if (direction < 0)
    for (int i = static_cast<int>(times.size()) - 1; i >= 0; --i)
      if (times[static_cast<std::size_t>(i)] < time) {
        *index = i;
        return kOfxStatOK;
      }
  return kOfxStatFailed;
}

OfxStatus param_delete_key(OfxParamHandle handle, OfxTime time) {
  auto* p = Param::from(handle);
  if (!p) return kOfxStatErrBadHandle;
  if (!p->delete_key(time)) return kOfxStatErrBadIndex;
  // Reaching this point means that a key was removed, so the change is reported unconditionally.
  return store(*p, true);
}

OfxStatus param_delete_all_keys(OfxParamHandle handle) {
  auto* p = Param::from(handle);
  if (!p) return kOfxStatErrBadHandle;
  return store(*p, p->delete_all_keys(time_of(*p)));
}

OfxStatus param_copy(OfxParamHandle to_handle, OfxParamHandle from_handle, OfxTime offset, const OfxRangeD* range) {
  auto* to = Param::from(to_handle);
  auto* from = Param::from(from_handle);
  if (!to || !from) return kOfxStatErrBadHandle;
  // Types must match because the value is passed on without conversion.
  if (to->type() != from->type() || !to->has_value()) return kOfxStatErrValue;
  bool changed = to->set_static(from->value_at(time_of(*from)));
  // The range filters on source times, before the offset is added, and both ends are included.
  // With range 10 to 20 and offset 5, a key at 12 lands at 17 and a key at 22 is skipped. A null
  // range takes every key. The |= does not short-circuit, so set_key still runs once changed is
  // true.
  for (double t : from->key_times())
    if (!range || (t >= range->min && t <= range->max)) changed |= to->set_key(t + offset, from->value_at(t));
  return store(*to, changed);
}

// The edit bracket only validates its arguments: no state is kept between begin and end, and edits
// are reported one by one through store.
OfxStatus param_edit_begin(OfxParamSetHandle set, const char* name) {
  return ParamSet::from(set) && name ? kOfxStatOK : kOfxStatErrBadHandle;
}

OfxStatus param_edit_end(OfxParamSetHandle set) { return ParamSet::from(set) ? kOfxStatOK : kOfxStatErrBadHandle; }

}  // namespace

// Entries are matched by position to the function pointers of the OpenFX suite struct. Their order
// is part of the binary interface and must not be rearranged.
const OfxParameterSuiteV1 kParameterSuite = {
    param_define,         param_get_handle,       param_set_get_property_set, param_get_property_set,
    param_get_value,      param_get_value_at_time, param_get_derivative,     param_get_integral,
    param_set_value,      param_set_value_at_time, param_get_num_keys,       param_get_key_time,
    param_get_key_index,  param_delete_key,       param_delete_all_keys,      param_copy,
    param_edit_begin,     param_edit_end,
};

}  // namespace lumidrex::ofxhost
