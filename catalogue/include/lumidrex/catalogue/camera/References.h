#pragma once
// Reference lists naming the camera vendors, models and recording formats of camera profiles.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace lumidrex::camera {

struct Vendor {
  std::string id;
  std::string name;
  std::string caption;
  std::string description;

  bool operator==(const Vendor&) const = default;
};

struct Model {
  std::string id;
  std::string name;
  std::string caption;
  std::string description;
  std::vector<std::string> formats;  // ids of the formats the model records
  std::string vendor_id;

  bool operator==(const Model&) const = default;
};

struct Format {
  std::string id;
  std::int32_t revision = 1;
  std::string vendor_id;
  std::vector<std::string> types;
  std::string name;
  std::string description;

  bool operator==(const Format&) const = default;
};

// JSON keys "camera_vendors", "camera_models", "camera_formats".
struct References {
  std::vector<Vendor> vendors;
  std::vector<Model> models;
  std::vector<Format> formats;

  bool operator==(const References&) const = default;
};

// Readers: every key optional; a non-object leaves the defaults; wrong types throw.
void from_json(const nlohmann::json& json, Vendor& vendor);
void from_json(const nlohmann::json& json, Model& model);
void from_json(const nlohmann::json& json, Format& format);
void from_json(const nlohmann::json& json, References& references);

void to_json(nlohmann::json& json, const Vendor& vendor);
void to_json(nlohmann::json& json, const Model& model);
void to_json(nlohmann::json& json, const Format& format);

}  // namespace lumidrex::camera
