#pragma once
// Catalogue record of a camera profile (a .clut file).

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "lumidrex/catalogue/common/ProfileInfo.h"

namespace lumidrex::camera {

struct ProfileInfo : common::profile::ProfileInfoBase {
  std::string vendor_id;  // id of the camera::Vendor
  std::string model_id;   // id of the camera::Model
  std::string format_id;  // id of the camera::Format

  bool operator==(const ProfileInfo&) const = default;
};

// Every key is optional; a non-object leaves the defaults. A present key of the wrong
// JSON type (null included) throws the JSON library's type_error.
void from_json(const nlohmann::json& json, ProfileInfo& info);
void to_json(nlohmann::json& json, const ProfileInfo& info);

}  // namespace lumidrex::camera
