/*
 * Describes the camera profile database and converts catalogue records into its rows.
 * camera_tables ties each column to a row field, Tables::schema adds the indexes for the schema
 * synchronisation, and the make functions fill the rows that the storage inserts. Each row keeps
 * the full record in its data blob; the other columns repeat the values that queries filter, sort
 * or update by.
 */
#include "camera/CameraSchema.h"

#include "db/MessagePack.h"
#include "lumidrex/catalogue/camera/ProfileStorage.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Time.h"

namespace lumidrex::platform::camera::impl {

using db::Type;

// Each entry pairs a column with the member that holds its value, so a new field needs both a
// member in the row struct and a line here. The tables are built anew for each call because now
// becomes a column default.
Tables camera_tables(std::int64_t now) {
  return Tables{
      {"vendors",
       {
           {{"id", Type::text, true}, &VendorRow::id},
           {{"name", Type::text}, &VendorRow::name},
           {{"is_published", Type::integer, false, false, 0}, &VendorRow::is_published},
           {{"updated_at", Type::integer, false, false, now}, &VendorRow::updated_at},
           {{"data", Type::blob}, &VendorRow::data},
       }},
      {"models",
       {
           {{"id", Type::text, true}, &ModelRow::id},
           {{"name", Type::text}, &ModelRow::name},
           {{"vendor_id", Type::text}, &ModelRow::vendor_id},
           {{"is_published", Type::integer, false, false, 0}, &ModelRow::is_published},
           {{"updated_at", Type::integer, false, false, now}, &ModelRow::updated_at},
           {{"data", Type::blob}, &ModelRow::data},
       }},
      {"formats",
       {
           {{"id", Type::text, true}, &FormatRow::id},
           {{"name", Type::text}, &FormatRow::name},
           {{"vendor_id", Type::text}, &FormatRow::vendor_id},
           {{"is_published", Type::integer, false, false, 0}, &FormatRow::is_published},
           {{"updated_at", Type::integer, false, false, now}, &FormatRow::updated_at},
           {{"data", Type::blob}, &FormatRow::data},
       }},
      {"profiles",
       {
           {{"id", Type::text, true}, &ProfileRow::id},
           {{"hash", Type::integer, false, false, 0}, &ProfileRow::hash},
           {{"caption", Type::text}, &ProfileRow::caption},
           {{"is_published", Type::integer, false, false, 0}, &ProfileRow::is_published},
           {{"is_video_enabled", Type::integer, false, false, 0}, &ProfileRow::is_video_enabled},
           {{"is_photo_enabled", Type::integer, false, false, 0}, &ProfileRow::is_photo_enabled},
           {{"db_version", Type::integer, false, false, 0}, &ProfileRow::db_version},
           {{"updated_at", Type::integer, false, false, now}, &ProfileRow::updated_at},
           {{"vendor_id", Type::text}, &ProfileRow::vendor_id},
           {{"model_id", Type::text}, &ProfileRow::model_id},
           {{"format_id", Type::text}, &ProfileRow::format_id},
           {{"revision", Type::integer}, &ProfileRow::revision},
           {{"data", Type::blob}, &ProfileRow::data},
       }},
  };
}

// idx_profile_id carries the extra flag and spans vendor, model and format: a profile stored for
// the same three replaces the earlier one, even under another id. The index on hash serves the
// lookup by profile id.
db::Schema Tables::schema() const {
  return {
      {vendors.spec(), models.spec(), formats.spec(), profiles.spec()},
      {
          {"idx_vendor_name", "vendors", {"name"}},
          {"idx_model_name", "models", {"name"}},
          {"idx_model_vendor_id", "models", {"vendor_id"}},
          {"idx_format_name", "formats", {"name"}},
          {"idx_format_vendor_id", "formats", {"vendor_id"}},
          {"idx_profile_id", "profiles", {"vendor_id", "model_id", "format_id"}, true},
          {"idx_profile_caption", "profiles", {"caption"}},
          {"idx_profiles_table_hash", "profiles", {"hash"}},
      },
  };
}

ProfileRow make_profile_row(const ::lumidrex::camera::ProfileInfo& profile) {
  ProfileRow row;
  row.id = profile.id;
  // Must stay the same function that the storage applies to an id in get_profile, or stored
  // profiles would no longer be found.
  row.hash = fnv1a64(profile.id);
  row.caption = profile.caption;
  row.is_published = profile.is_published;
  row.is_video_enabled = profile.is_video_enabled;
  row.is_photo_enabled = profile.is_photo_enabled;
  // Records the version of this writer, not one from the profile; readers ask for a minimum
  // db_version.
  row.db_version = kCameraDbVersion;
  row.updated_at = profile.updated_at;
  row.vendor_id = profile.vendor_id;
  row.model_id = profile.model_id;
  row.format_id = profile.format_id;
  row.revision = profile.revision;
  // Readers rebuild the record from this blob, so fields without a column, such as the author or
  // tags, survive only here.
  row.data = db::to_data(profile);
  return row;
}

// The values follow the member order of VendorRow, so reordering the struct changes their meaning.
// The row starts unpublished; the storage publishes it later if a profile calls for it. updated_at
// is the time of this call.
VendorRow make_vendor_row(const ::lumidrex::camera::Vendor& vendor) {
  return {vendor.id, vendor.name, false, static_cast<std::int64_t>(current_utc_time()), db::to_data(vendor)};
}

ModelRow make_model_row(const ::lumidrex::camera::Model& model) {
  return {model.id, model.name, model.vendor_id, false, static_cast<std::int64_t>(current_utc_time()), db::to_data(model)};
}

// FormatRow is the same type as ModelRow, so the compiler will not notice a format row passed to
// the models table.
FormatRow make_format_row(const ::lumidrex::camera::Format& format) {
  return {format.id, format.name, format.vendor_id, false, static_cast<std::int64_t>(current_utc_time()),
          db::to_data(format)};
}

}  // namespace lumidrex::platform::camera::impl
