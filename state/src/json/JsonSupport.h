#pragma once
// Helpers shared by the record forms.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "lumidrex/core/Error.h"
#include "lumidrex/core/kernels/types.h"
#include "lumidrex/state/StateJson.h"

namespace lumidrex::states::impl {

// An object without a class version (canvas size, clipping, mask view, ...).
template <class Body>
void object(JsonWriter& ar, const char* name, Body&& body) {
  ar.setNextName(name);
  ar.startNode();
  body();
  ar.finishNode();
}
template <class Body>
void object(JsonReader& ar, const char* name, Body&& body) {
  with_key(name, [&] {
    ar.setNextName(name);
    start_object(ar);
    body();
    ar.finishNode();
  });
}

// An enumeration travels as its integer; reading refuses an integer that is none of its
// values, since later code indexes by it.
inline void enumeration(JsonWriter& ar, const char* name, const std::int32_t& field, std::span<const std::int32_t>) {
  ar(make_nvp(name, field));
}
inline void enumeration(JsonReader& ar, const char* name, std::int32_t& field, std::span<const std::int32_t> values) {
  std::int32_t value = 0;
  ar(make_nvp(name, value));
  if (std::find(values.begin(), values.end(), value) == values.end()) {
    throw cereal::Exception(format_error("The state file's \"%s\" is %d, which is none of its values", name, value));
  }
  field = value;
}

// Values of the enumerations without an option list of their own.
inline constexpr std::int32_t stream_space_types[] = {QVRT_Pass, QVRT_ColorSpace, QVRT_Camera};
inline constexpr std::int32_t blending_modes[] = {QVRT_Normal, QVRT_Luminosity, QVRT_Color, QVRT_Mix,    QVRT_Overlay,
                                                  QVRT_Min,    QVRT_Max,        QVRT_Add,   QVRT_Subtract};
inline constexpr std::int32_t print_models[] = {100, 200};  // contrast, normal
inline constexpr std::int32_t grain_stocks[] = {0, 1};      // negative, positive
inline constexpr std::int32_t grain_types[] = {0, 1};       // film grain, scan grain
inline constexpr std::int32_t lut_sizes[] = {0, 1, 2};      // 17, 33, 65 points per axis

// Reads key when it is there and has the right JSON type; otherwise leaves field as it was.
template <class T>
bool read_optional(JsonReader& ar, const char* name, T& field) {
  T value{};
  try {
    ar(make_nvp(name, value));
  } catch (const cereal::Exception&) {
    return false;
  }
  field = std::move(value);
  return true;
}

// Integer flags of the colour-space record travel as booleans.
inline bool read_flag(JsonReader& ar, const char* name) {
  bool value = false;
  ar(make_nvp(name, value));
  return value;
}

}  // namespace lumidrex::states::impl
