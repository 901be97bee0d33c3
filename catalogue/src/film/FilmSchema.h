#pragma once
// Rows, tables and indexes of the film and print profile databases.

#include <cstdint>
#include <string>

#include "db/Table.h"

namespace lumidrex::platform::film::impl {

struct ProfileRow {
  std::int32_t index = 0;  // assigned by SQLite on insert
  std::int32_t ordered_index = 0;
  std::int64_t updated_at = 0;
  std::string id;
  std::string caption;
  std::uint64_t hash = 0;
  std::int32_t revision = 0;  // stored whole
  bool is_actual = true;
  db::Blob data;
  std::int32_t db_version = 0;
  bool is_published = false;
  bool is_video_enabled = true;
  bool is_photo_enabled = true;
  std::int32_t color_type = 0;
  std::int32_t film_type = 0;
};

// Kept in the schema; no operation reads or writes them.
struct TimeKeyRow {
  std::int32_t index = 0;
  std::int32_t instance_id = 0;
  std::int64_t updated_at = 0;
  std::int64_t hash = 0;
  std::int64_t time = 0;
};

struct InstanceRow {
  std::int32_t index = 0;
  std::int32_t instance_id = 0;
  std::int64_t updated_at = 0;
  std::int64_t hash = 0;
};

struct Tables {
  db::Table<ProfileRow> profiles;
  db::Table<TimeKeyRow> time_keys;
  db::Table<InstanceRow> instance;

  db::Schema schema() const;
};

const Tables& film_tables();

}  // namespace lumidrex::platform::film::impl
