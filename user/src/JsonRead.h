#pragma once
// Reading helpers of the catalogue records' JSON forms.

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace lumidrex::impl {

// A present key is read with the JSON library's typed conversion; a missing one keeps the field.
template <class T>
void read_optional(const nlohmann::json& json, const char* key, T& field) {
  if (json.contains(key)) json.at(key).get_to(field);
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
