#pragma once
// Rows, tables and indexes of the camera profile database.

#include <cstdint>
#include <string>

#include "db/Table.h"
#include "lumidrex/catalogue/camera/ProfileInfo.h"
#include "lumidrex/catalogue/camera/References.h"

namespace lumidrex::platform::camera::impl {

struct ProfileRow {
  std::string id;
  std::uint64_t hash = 0;
  std::string caption;
  bool is_published = false;
  bool is_video_enabled = false;
  bool is_photo_enabled = false;
  std::int32_t db_version = 0;
  std::int64_t updated_at = 0;
  std::string vendor_id;
  std::string model_id;
  std::string format_id;
  std::int32_t revision = 0;
  db::Blob data;
};

struct VendorRow {
  std::string id;
  std::string name;
  bool is_published = false;
  std::int64_t updated_at = 0;
  db::Blob data;
};

// Rows of "models" and "formats".
struct ModelRow {
  std::string id;
  std::string name;
  std::string vendor_id;
  bool is_published = false;
  std::int64_t updated_at = 0;
  db::Blob data;
};
using FormatRow = ModelRow;

struct Tables {
  db::Table<VendorRow> vendors;
  db::Table<ModelRow> models;
  db::Table<FormatRow> formats;
  db::Table<ProfileRow> profiles;

  db::Schema schema() const;
};

// The tables, with now (seconds since 1970) as the default of every "updated_at".
Tables camera_tables(std::int64_t now);

// Rows from catalogue records; the JSON conversions may throw.
ProfileRow make_profile_row(const ::lumidrex::camera::ProfileInfo& profile);
VendorRow make_vendor_row(const ::lumidrex::camera::Vendor& vendor);
ModelRow make_model_row(const ::lumidrex::camera::Model& model);
FormatRow make_format_row(const ::lumidrex::camera::Format& format);

}  // namespace lumidrex::platform::camera::impl
