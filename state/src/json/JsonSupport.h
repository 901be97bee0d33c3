#pragma once
// Helpers shared by the record forms.

#include <string>

#include "lumidrex/state/StateJson.h"

namespace lumidrex::states::impl {

using cereal::make_nvp;

// An object without a class version (canvas size, clipping, mask view, ...).
template <class Archive, class Body>
void object(Archive& ar, const char* name, Body&& body) {
  ar.setNextName(name);
  ar.startNode();
  body();
  ar.finishNode();
}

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
