#pragma once
// Hardware benchmark records exchanged with the profile server.

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "lumidrex/core/Error.h"

namespace lumidrex::benchmark {

struct Resolution {
  std::string id;
  std::string name;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

struct Measurement {
  std::int32_t count = 0;
  std::uint64_t duration = 0;
};

struct Hardware {
  std::string id;
  std::string name;
  bool is_published = false;
  std::map<std::string, Measurement> measurement;
};

// Readers: 604 "... json format error" and the record unchanged when a required member is
// missing (Resolution: id, name, width, height; Measurement: count, duration; Hardware: id,
// name, measurement). A member of the wrong type, or a number outside its member's range,
// throws json::type_error; a fraction is cut.
// A measurement entry that lacks a member is kept as a default measurement.
Error read_json(const nlohmann::json& json, Resolution& resolution);
Error read_json(const nlohmann::json& json, Measurement& measurement);
Error read_json(const nlohmann::json& json, Hardware& hardware);

// {"id", "is_published", "measurement": {name: {"count", "duration"}}, "name"}.
nlohmann::json to_json(const Hardware& hardware);

}  // namespace lumidrex::benchmark
