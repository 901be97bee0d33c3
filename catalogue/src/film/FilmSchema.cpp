/*
 * Binds the columns of three SQLite tables to the members of their row structs and derives the
 * database schema from that one description. film_tables holds the shared description through
 * which the profile storage runs its selects, inserts and updates. Tables::schema combines the
 * specs of the same tables with their indexes, so queries and schema synchronisation work from the
 * same column list.
 */
#include "film/FilmSchema.h"

namespace lumidrex::platform::film::impl {

using db::Type;

namespace {

// "index": INTEGER PRIMARY KEY, also declared UNIQUE, assigned by SQLite.
template <class Row>
db::Field<Row> index_field(std::int32_t Row::*member) {
  return {{"index", Type::integer, true, true}, member, true};
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference. C++
// makes the initialisation of a function-local static thread-safe.
const Tables& film_tables() {
  // Each column name stands beside the member it is bound to. Swapping two members of the same
  // type still compiles but puts values under the wrong column. The trailing numbers agree with
  // the initialisers in ProfileRow, for example 1 for is_actual and 0 for db_version.
  static const Tables tables{
      {"profiles",
       {
           index_field(&ProfileRow::index),
           {{"ordered_index", Type::integer}, &ProfileRow::ordered_index},
           {{"updated_at", Type::integer}, &ProfileRow::updated_at},
           {{"id", Type::text}, &ProfileRow::id},
           {{"caption", Type::text}, &ProfileRow::caption},
           {{"hash", Type::integer}, &ProfileRow::hash},
           {{"revision", Type::integer}, &ProfileRow::revision},
           {{"is_actual", Type::integer, false, false, 1}, &ProfileRow::is_actual},
           {{"data", Type::blob}, &ProfileRow::data},
           {{"db_version", Type::integer, false, false, 0}, &ProfileRow::db_version},
           {{"is_published", Type::integer, false, false, 0}, &ProfileRow::is_published},
           {{"is_video_enabled", Type::integer, false, false, 1}, &ProfileRow::is_video_enabled},
           {{"is_photo_enabled", Type::integer, false, false, 1}, &ProfileRow::is_photo_enabled},
           {{"color_type", Type::integer, false, false, 0}, &ProfileRow::color_type},
           {{"film_type", Type::integer, false, false, 0}, &ProfileRow::film_type},
       }},
      {"time_keys",
       {
           index_field(&TimeKeyRow::index),
           {{"instance_id", Type::integer}, &TimeKeyRow::instance_id},
           {{"updated_at", Type::integer}, &TimeKeyRow::updated_at},
           {{"hash", Type::integer}, &TimeKeyRow::hash},
           {{"time", Type::integer}, &TimeKeyRow::time},
       }},
      {"instance",
       {
           index_field(&InstanceRow::index),
           {{"instance_id", Type::integer}, &InstanceRow::instance_id},
           {{"updated_at", Type::integer}, &InstanceRow::updated_at},
           {{"hash", Type::integer}, &InstanceRow::hash},
       }},
  };
  return tables;
}

// Indexes refer to tables and columns by plain text, so a column renamed in film_tables has to be
// renamed here as well; the compiler does not notice a mismatch.
db::Schema Tables::schema() const {
  return {
      {profiles.spec(), time_keys.spec(), instance.spec()},
      {
          {"idx_profiles_table_id", "profiles", {"id", "revision"}, true},
          {"idx_profiles_table_ordered_index", "profiles", {"ordered_index"}},
          {"idx_profiles_table_hash", "profiles", {"hash"}},
          {"idx_profiles_table_db_version", "profiles", {"db_version"}},
          {"idx_profiles_actual", "profiles", {"hash", "is_actual", "db_version"}},
          {"idx_time_keys_time", "time_keys", {"instance_id", "time"}},
          {"idx_instance", "instance", {"index"}},
          {"idx_instance_hash", "instance", {"hash"}},
      },
  };
}

}  // namespace lumidrex::platform::film::impl
