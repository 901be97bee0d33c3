/*
 * Turns benchmark records from JSON into structs and hardware records back into JSON. Each reader
 * first tests that its required keys are present, then fills a local object and assigns it to the
 * caller's only at the end, so an error return or an exception leaves the caller's object as it
 * was. The hardware reader runs the measurement reader on each member of its "measurement" object.
 */
#include "lumidrex/updater/Benchmark.h"

#include "lumidrex/catalogue/JsonRead.h"

namespace lumidrex::benchmark {
namespace {

// A value that is not an object contains no key, so a list or null ends in a format error here. A
// key whose value is null counts as present.
bool has_all(const nlohmann::json& json, std::initializer_list<const char*> keys) {
  for (const auto* key : keys) {
    if (!json.contains(key)) return false;
  }
  return true;
}

Error format_error_of(const char* record) { return Error(ErrorCode::invalid_data, std::string(record) + " json format error"); }

}  // namespace

Error read_json(const nlohmann::json& json, Resolution& resolution) {
  if (!has_all(json, {"id", "name", "width", "height"})) return format_error_of("Resolution");
  Resolution read;
  json.at("id").get_to(read.id);
  json.at("name").get_to(read.name);
  impl::read_value(json.at("width"), read.width);
  impl::read_value(json.at("height"), read.height);
  resolution = std::move(read);
  return ok();
}

Error read_json(const nlohmann::json& json, Measurement& measurement) {
  if (!has_all(json, {"count", "duration"})) return format_error_of("Measurement");
  Measurement read;
  impl::read_value(json.at("count"), read.count);
  impl::read_value(json.at("duration"), read.duration);
  measurement = read;
  return ok();
}

Error read_json(const nlohmann::json& json, Hardware& hardware) {
  if (!has_all(json, {"id", "name", "measurement"})) return format_error_of("Hardware");
  Hardware read;
  json.at("id").get_to(read.id);
  json.at("name").get_to(read.name);
  if (json.contains("is_published")) json.at("is_published").get_to(read.is_published);
  // Throws json::type_error when "measurement" is not an object.
  const auto& entries = json.at("measurement").get_ref<const nlohmann::json::object_t&>();
  for (const auto& [name, value] : entries) {
    Measurement m;
    // With {"count": 3} and no "duration", the 3 is not kept either.
    read_json(value, m);  // a malformed entry stays a default measurement
    read.measurement[name] = m;
  }
  hardware = std::move(read);
  return ok();
}

nlohmann::json to_json(const Hardware& hardware) {
  // Starting from an empty object makes hardware without measurements give {} and not null.
  nlohmann::json measurement = nlohmann::json::object();
  for (const auto& [name, m] : hardware.measurement) measurement[name] = {{"count", m.count}, {"duration", m.duration}};
  return {{"id", hardware.id}, {"is_published", hardware.is_published}, {"measurement", measurement}, {"name", hardware.name}};
}

}  // namespace lumidrex::benchmark
