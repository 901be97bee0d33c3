#pragma once
// Catalogue record of a film or print profile, and the part it shares with camera profiles.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace lumidrex::common::profile {

// Fields that every profile record begins with, in this order.
struct ProfileInfoBase {
  std::string id;
  std::string url;
  std::uint64_t file_size = 0;
  std::int32_t revision = 0;
  std::int64_t updated_at = 0;
  std::string local_path;
  std::string caption;
  std::string description;
  std::string author;
  std::string maintainer;
  std::string tags;
  bool is_published = false;
  bool is_photo_enabled = true;
  bool is_video_enabled = true;

  bool operator==(const ProfileInfoBase&) const = default;
};

// One film or print profile (a .mlut file) in a server list or a database row.
struct ProfileInfo : ProfileInfoBase {
  std::uint32_t download_count = 0;
  std::int64_t datetime = 0;
  std::uint32_t ISO_index = 0;
  std::int32_t expand_mode = -1;  // -1: not set
  float expand_impact = 0.0f;
  std::int32_t color_type = 0;
  std::int32_t film_type = 0;
  std::uint32_t exports_count = 0;
  std::uint32_t exports_files = 0;

  ProfileInfo() = default;
  // A copy goes through the JSON form: defaults, then the source written and read back.
  ProfileInfo(const ProfileInfo& other);
  ProfileInfo& operator=(const ProfileInfo& other);
  ProfileInfo(ProfileInfo&&) noexcept = default;
  ProfileInfo& operator=(ProfileInfo&&) noexcept = default;
  ~ProfileInfo() = default;

  bool operator==(const ProfileInfo&) const = default;
};

// Reads into a record that holds its defaults. Required keys: "id", "author", "caption",
// "maintainer", "revision", "url", "file_size", "datetime". Throws the JSON library's
// out_of_range / type_error on a missing key, a wrong type or a non-object.
void from_json(const nlohmann::json& json, ProfileInfo& info);
void to_json(nlohmann::json& json, const ProfileInfo& info);

}  // namespace lumidrex::common::profile
