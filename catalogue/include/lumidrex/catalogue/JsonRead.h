#pragma once
// Reading helpers of the catalogue records' JSON forms.

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumidrex::impl {

template <class T>
std::string number_type_name() {
  const std::string bits = std::to_string(sizeof(T) * 8);
  if constexpr (std::is_floating_point_v<T>) return "a " + bits + "-bit float";
  return (std::is_signed_v<T> ? "a signed " : "an unsigned ") + bits + "-bit integer";
}

// A JSON number as T: a fraction is truncated toward zero; 32-bit fields also take a boolean
// (0 or 1), 64-bit fields do not. A number that T cannot hold (1e20 for a 32-bit integer, -5
// for an unsigned one, a NaN for an integer), and any other JSON type, fail with the JSON
// library's type error.
template <class T>
T number_of(const nlohmann::json& value) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  using limits = std::numeric_limits<T>;
  const auto outside = [&] {
    return nlohmann::json::type_error::create(
        302, "number " + value.dump() + " is outside the range of " + number_type_name<T>(), &value);
  };
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      if (sizeof(T) < 8) return value.get<bool>() ? T(1) : T(0);
      break;
    case nlohmann::json::value_t::number_integer: {
      const auto v = value.get<std::int64_t>();
      if constexpr (std::is_integral_v<T>) {
        if (!std::in_range<T>(v)) throw outside();
      }
      return static_cast<T>(v);
    }
    case nlohmann::json::value_t::number_unsigned: {
      const auto v = value.get<std::uint64_t>();
      if constexpr (std::is_integral_v<T>) {
        if (!std::in_range<T>(v)) throw outside();
      }
      return static_cast<T>(v);
    }
    case nlohmann::json::value_t::number_float: {
      const auto v = value.get<double>();
      if constexpr (std::is_integral_v<T>) {
        const double whole = std::trunc(v);  // NaN fails both tests
        if (!(whole >= static_cast<double>(limits::min()) && whole < std::ldexp(1.0, limits::digits))) throw outside();
        return static_cast<T>(whole);
      } else {
        if (std::isfinite(v) && std::fabs(v) > static_cast<double>(limits::max())) throw outside();
        return static_cast<T>(v);
      }
    }
    default:
      break;
  }
  throw nlohmann::json::type_error::create(302, std::string("type must be number, but is ") + value.type_name(), &value);
}

// Numbers through number_of, everything else through the JSON library's typed conversion.
template <class T>
void read_value(const nlohmann::json& value, T& field) {
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    field = number_of<T>(value);
  } else {
    value.get_to(field);
  }
}

// A missing key fails with the JSON library's out-of-range error, which names it.
template <class T>
void read_required(const nlohmann::json& json, const char* key, T& field) {
  read_value(json.at(key), field);
}

// A present key is read; a missing one keeps the field.
template <class T>
void read_optional(const nlohmann::json& json, const char* key, T& field) {
  if (json.contains(key)) read_value(json.at(key), field);
}

// Each element of a present array becomes a new record appended in array order; a value that
// is not an array fails with the JSON library's type error.
template <class T>
void read_list(const nlohmann::json& json, const char* key, std::vector<T>& list) {
  if (!json.contains(key)) return;
  auto items = json.at(key).template get<std::vector<T>>();
  for (auto& item : items) list.push_back(std::move(item));
}

}  // namespace lumidrex::impl
