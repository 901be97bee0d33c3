/*
 * Converts camera vendors, models and formats between JSON objects and their structs, as free
 * functions that nlohmann::json finds by argument-dependent lookup. Reading goes through the
 * shared read_optional and read_list helpers, and writing assigns the same keys back, so a key
 * changed in one direction has to change in the other. References, which groups the three lists,
 * has only the reading direction here.
 */
#include "lumidrex/catalogue/camera/References.h"

#include <nlohmann/json.hpp>

#include "lumidrex/catalogue/JsonRead.h"

namespace lumidrex::camera {
using lumidrex::impl::read_optional;
using lumidrex::impl::read_list;

void from_json(const nlohmann::json& json, Vendor& vendor) {
  read_optional(json, "id", vendor.id);
  read_optional(json, "name", vendor.name);
  read_optional(json, "caption", vendor.caption);
  read_optional(json, "description", vendor.description);
}

void from_json(const nlohmann::json& json, Model& model) {
  read_optional(json, "id", model.id);
  read_optional(json, "name", model.name);
  read_optional(json, "caption", model.caption);
  read_optional(json, "description", model.description);
  read_optional(json, "formats", model.formats);
  read_optional(json, "vendor_id", model.vendor_id);
}

void from_json(const nlohmann::json& json, Format& format) {
  read_optional(json, "id", format.id);
  read_optional(json, "revision", format.revision);
  read_optional(json, "vendor_id", format.vendor_id);
  read_optional(json, "types", format.types);
  read_optional(json, "name", format.name);
  read_optional(json, "description", format.description);
}

// The JSON keys carry a camera_ prefix that the members lack, so renaming a member must leave its
// key alone.
void from_json(const nlohmann::json& json, References& references) {
  read_list(json, "camera_formats", references.formats);
  read_list(json, "camera_models", references.models);
  read_list(json, "camera_vendors", references.vendors);
}

void to_json(nlohmann::json& json, const Vendor& vendor) {
  // Starting from a fresh object drops whatever the target held; operator[] with a string key
  // would throw on an array or a number.
  json = nlohmann::json::object();
  json["id"] = vendor.id;
  json["name"] = vendor.name;
  json["caption"] = vendor.caption;
  json["description"] = vendor.description;
}

void to_json(nlohmann::json& json, const Model& model) {
  json = nlohmann::json::object();
  json["id"] = model.id;
  json["name"] = model.name;
  json["caption"] = model.caption;
  json["description"] = model.description;
  json["formats"] = model.formats;
  json["vendor_id"] = model.vendor_id;
}

void to_json(nlohmann::json& json, const Format& format) {
  json = nlohmann::json::object();
  json["id"] = format.id;
  json["revision"] = format.revision;
  json["vendor_id"] = format.vendor_id;
  json["types"] = format.types;
  json["name"] = format.name;
  json["description"] = format.description;
}

}  // namespace lumidrex::camera
