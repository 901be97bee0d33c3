/*
 * Stores film profiles as encoded records in an SQLite database and answers lookups by id, the
 * list of ids and the display position. Each public call takes the lock, opens its own connection
 * and turns exceptions into an error or a neutral result. Private helpers take no lock and work on
 * the connection passed to them, or, in sync_profiles, on connections they open. A writable
 * storage synchronises on construction: the schema first, then the is_actual flags against the
 * files on disk, then the display order. Each later write renumbers the order within its own
 * transaction.
 */
#include "lumidrex/catalogue/film/ProfileStorage.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>
#include <unordered_map>

#include "db/MessagePack.h"
#include "film/FilmSchema.h"
#include "lumidrex/catalogue/ProfilePath.h"
#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Time.h"

namespace lumidrex::platform::film {
namespace {

using impl::ProfileRow;

constexpr const char* kSource = "src/film/ProfileStorage";
constexpr const char* kNotFound = "Film profile has not been found...";
constexpr const char* kReadOnly = "Profile db is read only";

// A connection to the database; with synchronise set, the first writable one of a process
// brings the schema up to date.
SQLite::Database make_storage(const std::string& path, bool read_only, bool synchronise) {
  // The caller owns the connection, which closes when it goes out of scope. A failed schema update
  // is logged and swallowed here, so the connection is still returned and the caller's own
  // statements decide whether it is usable.
  auto database = db::open_database(path, read_only);
  if (synchronise && !read_only) {
    db::once_per_path(path, [&] {
      log_info(" **** ProfileStorage sync schema: %s", path.c_str());
      try {
        db::sync_schema(database, impl::film_tables().schema());
      } catch (const std::exception& e) {
        log_error(true, " **** ProfileStorage sync schema error: %s", e.what());
      } catch (...) {
        log_error(true, " **** ProfileStorage sync schema error: %s", "unknown");
      }
    });
  }
  return database;
}

// The rows readers list, by id. Test mode is read at each call.
std::vector<ProfileRow> list_profiles(SQLite::Database& database, int db_version) {
  // Only the presence of the variable counts: a value of "0" turns test mode on too.
  const bool test_mode = std::getenv("LUMIDREX_TEST_MODE_PROFILES") != nullptr;
  // The arguments fill the placeholders from left to right: db_version the first, test_mode the
  // second, where true lets unpublished rows through. Ordering by id makes the result repeatable,
  // which renumber relies on for its positions.
  return impl::film_tables().profiles.select(
      database, R"("is_actual" = 1 AND "db_version" >= ? AND "is_video_enabled" = 1 AND ("is_published" = 1 OR ?))",
      R"("id" ASC)", db_version, test_mode);
}

}  // namespace

ProfileStorage::ProfileStorage(const std::string& container_dir, bool read_only)
    : ProfileStorage(container_dir, kFilmDatabaseName, read_only) {}

// Never throws for a failed check or synchronisation: both are logged and the object is still
// constructed, so a database problem shows up again in the results of later calls. The path is
// built from the arguments, not the members, and so does not depend on member order: "/data" and
// "film.db" give "/data/film.db".
ProfileStorage::ProfileStorage(const std::string& container_dir, const std::string& database_name, bool read_only)
    : read_only_(read_only),
      container_dir_(container_dir),
      database_name_(database_name),
      database_path_(container_dir + "/" + database_name) {
  try {
    // A true result is a failure, as with the other functions here that return an Error.
    if (check_file_access(container_dir_, 4)) {
      log_error(true, " **** ProfileStorage[%s] Error: %s %s %s:%i", database_name_.c_str(),
                "storage container dir is not created", container_dir_.c_str(), kSource, __LINE__);
    }
    if (!read_only_) {
      // sync_profiles takes no lock itself, so it has to be held here.
      std::lock_guard lock(mutex_);
      sync_profiles();
    }
  } catch (const std::exception& e) {
    log_error(true, " **** ProfileStorage[%s] Error: %s %s:%i", database_name_.c_str(), e.what(), kSource, __LINE__);
  } catch (...) {
    log_error(true, " **** ProfileStorage[%s] Error: %s", database_name_.c_str(), "unknown");
  }
}

// Looks the profile up by the hash of its id and decodes the actual row with the highest revision.
// Passing -1 as db_version accepts rows of all versions from 0 up. No match gives nullopt, while a
// record that cannot be decoded throws; sync_profiles depends on that difference.
std::optional<ProfileStorage::ProfileInfo> ProfileStorage::find_profile(SQLite::Database& database, std::uint64_t hash,
                                                                        int db_version) const {
  const auto rows = impl::film_tables().profiles.select(database, R"("hash" = ? AND "is_actual" = 1 AND "db_version" >= ?)",
                                                        R"("revision" DESC)", hash, db_version);
  if (rows.empty()) return std::nullopt;
  return db::from_data<ProfileInfo>(rows.front().data);
}

// Reports not_found both for an unknown id and for a profile whose actual rows are older than
// db_version. Database and decoding exceptions become failure with the exception's text.
expected<ProfileStorage::ProfileInfo> ProfileStorage::get_profile(const std::string& id, int db_version) {
  std::lock_guard lock(mutex_);
  try {
    auto database = make_storage(database_path_, read_only_, false);
    auto profile = find_profile(database, fnv1a64(id), db_version);
    if (!profile) return unexpected(Error(ErrorCode::not_found, kNotFound));
    return std::move(*profile);
  } catch (const std::exception& e) {
    log_error(true, " **** ProfileStorage[%s] Error: %s %s:%i", database_name_.c_str(), e.what(), kSource, __LINE__);
    return unexpected(Error(ErrorCode::failure, e.what()));
  } catch (...) {
    log_error(true, " **** ProfileStorage[%s] Error: %s", database_name_.c_str(), "unknown");
    return unexpected(Error(ErrorCode::failure, "unknown"));
  }
}

// Takes the ids from the row columns without decoding the records, so a profile that get_profile
// cannot decode is still listed. If the query fails, the caller gets an empty list and the cause
// is only logged.
std::vector<std::string> ProfileStorage::get_profile_ids(int db_version) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  try {
    auto database = make_storage(database_path_, read_only_, false);
    for (const auto& row : list_profiles(database, db_version)) ids.push_back(row.id);
  } catch (...) {
    log_error(true, " **** ProfileStorage[%s] Error: %s", database_name_.c_str(), "unknown");
  }
  return ids;
}

// Positions count from 0, so -1 is free to mean that no actual row was found. An actual profile
// that renumber passes over, such as a draft outside test mode, yields its stored number instead.
std::int32_t ProfileStorage::get_profile_index(const std::string& id) {
  std::lock_guard lock(mutex_);
  try {
    auto database = make_storage(database_path_, read_only_, false);
    const auto rows =
        impl::film_tables().profiles.select(database, R"("hash" = ? AND "is_actual" = 1)", "", fnv1a64(id));
    return rows.empty() ? -1 : rows.front().ordered_index;
  } catch (const std::exception&) {
    // A failed lookup reads as "no position", without a log line.
  } catch (...) {
    log_error(true, " **** ProfileStorage[%s] Error: %s", database_name_.c_str(), "unknown");
  }
  return -1;
}

// Runs the check and the write of the overload below as one unit. IMMEDIATE takes SQLite's write
// lock at the start, so no other connection can change the stored revision between the comparison
// and the insert. Leaving by an exception destroys the transaction uncommitted, which rolls it
// back.
Error ProfileStorage::update_profile(const ProfileInfo& profile, bool force) {
  if (read_only_) return Error(ErrorCode::invalid_data, kReadOnly);
  std::lock_guard lock(mutex_);
  try {
    auto database = make_storage(database_path_, false, false);
    // One transaction, so that a failure never leaves the profile deleted and not re-inserted.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    auto result = update_profile(database, profile, force);
    transaction.commit();
    return result;
  } catch (const std::exception& e) {
    log_error(true, " **** ProfileStorage[%s] Error: %s %s:%i", database_name_.c_str(), e.what(), kSource, __LINE__);
    return Error(ErrorCode::failure, e.what());
  } catch (...) {
    log_error(true, " **** ProfileStorage[%s] Error: %s", database_name_.c_str(), "unknown");
    return Error(ErrorCode::failure, "unknown");
  }
}

// Expects the caller to hold the lock and an open transaction. Writes when there is no actual row,
// the revision is higher, the row was stored by an older database version, the published flag
// differs, or force is set. For example, revision 5 over a stored 5 is skipped if version and flag
// agree, while revision 6 is written.
Error ProfileStorage::update_profile(SQLite::Database& database, const ProfileInfo& profile, bool force) {
  if (read_only_) return Error(ErrorCode::invalid_data, kReadOnly);
  const auto& table = impl::film_tables().profiles;
  const std::uint64_t hash = fnv1a64(profile.id);
  const auto stored = table.select(database, R"("hash" = ? AND "is_actual" = 1)", R"("revision" DESC)", hash);
  const bool write = stored.empty() || profile.revision > stored.front().revision ||
                     stored.front().db_version < kFilmDbVersion || stored.front().is_published != profile.is_published ||
                     force;
  if (!write) {
    log_info(" **** ProfileStorage[%s] profile %s is actual", database_name_.c_str(), profile.id.c_str());
    return ok();
  }

  ProfileRow row;
  // Encoded before the DELETE, so a record that cannot be encoded throws before a row is touched.
  row.data = db::to_data(profile);
  // Removes this revision and older ones whether actual or not: writing revision 3 clears 1 to 3
  // and leaves a 4 in place.
  db::execute(database, R"(DELETE FROM "profiles" WHERE "id" = ? AND "revision" <= ?)", profile.id, profile.revision);
  // A placeholder until renumber runs below, which gives the row its position if it is listed.
  row.ordered_index = 0;
  row.updated_at = static_cast<std::int64_t>(current_utc_time());
  row.id = profile.id;
  row.caption = profile.caption;
  row.hash = hash;
  row.revision = profile.revision;
  row.is_actual = true;
  // Stamping the current version keeps the next call with the same profile from writing it again
  // on account of its version.
  row.db_version = kFilmDbVersion;
  row.is_published = profile.is_published;
  row.is_video_enabled = profile.is_video_enabled;
  row.is_photo_enabled = profile.is_photo_enabled;
  row.color_type = profile.color_type;
  row.film_type = profile.film_type;
  table.insert(database, row, false);
  renumber(database);
  log_info(" **** ProfileStorage[%s] profile %s is updated", database_name_.c_str(), profile.id.c_str());
  return ok();
}

// Gives the listed profiles the positions 0, 1, 2 and so on in id order. With "a" and "c" stored
// at 0 and 1, adding "b" moves "c" to 2. Rows that are not listed keep their old number. Call it
// inside a transaction, so that readers never see a half-numbered order.
void ProfileStorage::renumber(SQLite::Database& database) const {
  const auto& table = impl::film_tables().profiles;
  std::int32_t position = 0;
  for (auto row : list_profiles(database, -1)) {
    row.ordered_index = position++;
    table.update(database, row);
  }
}

// Runs two steps in separate transactions, each with its own handlers, so a failure in the first
// is logged and the second still runs. The caller must hold the lock.
void ProfileStorage::sync_profiles() {
  const auto& table = impl::film_tables().profiles;
  // First step: is_actual follows each profile's file; missing expand settings come from it.
  try {
    auto database = make_storage(database_path_, false, true);
    auto rows = table.select(database, "", R"("id" ASC)");
    // Leaves the whole function, as an empty table has no order to set either.
    if (rows.empty()) return;
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // Every record is looked up before the first write, so each sees the rows as they were
    // committed. On this same connection: a second one would wait for this transaction's
    // lock as soon as its changes outgrow the page cache, and the step would fail.
    std::unordered_map<std::uint64_t, std::optional<ProfileInfo>> found;
    for (const auto& row : rows) {
      // Several revisions of one profile share a hash; one lookup serves them all.
      if (found.contains(row.hash)) continue;
      // A record that does not decode counts as missing; a database failure ends the step.
      auto& profile = found[row.hash];
      // The map entry already holds nullopt, so a decoding error leaves the profile marked as
      // missing.
      try {
        profile = find_profile(database, row.hash, -1);
      } catch (const SQLite::Exception&) {
        // SQLite::Exception derives from std::runtime_error, so this handler has to stay ahead of
        // the next one, or database failures would be taken for undecodable records.
        throw;
      } catch (const std::exception& e) {
        log_error(true, " **** ProfileStorage[%s] Error: %s %s:%i", database_name_.c_str(), e.what(), kSource, __LINE__);
      }
    }
    for (auto& row : rows) {
      // A copy, because the expand settings may be changed below and other rows with this hash
      // still need the values as found.
      std::optional<ProfileInfo> profile = found[row.hash];
      std::string path;
      if (profile) {
        auto file = profile_file_path(container_dir_, profile->local_path);
        if (file) {
          path = *file;
        } else {
          log_error(true, " **** ProfileStorage[%s] Error: %s %s:%i", database_name_.c_str(),
                    file.error().message().c_str(), kSource, __LINE__);
        }
      }
      // The empty path is tested first, so the file check runs only with a real path. A missing
      // record, a rejected path and an unreadable file all end in false.
      row.is_actual = !path.empty() && !check_file_access(path, 4);
      // Has to precede update_profile, which may delete this row and insert a new one in its
      // place.
      table.update(database, row);
      // A negative expand_mode means that the record has no expand settings yet. The revision is
      // unchanged, so the rewrite needs force to get past the comparison in update_profile.
      if (profile && row.is_actual && profile->expand_mode < 0) {
        if (auto lut = read_mlut_xmp(path)) {
          profile->expand_mode = lut->get_expand_blending_mode();
          profile->expand_impact = lut->get_expand_impact();
          (void)update_profile(database, *profile, true);
        }
      }
    }
    transaction.commit();
  } catch (const SQLite::Exception& e) {
    log_error(true, " **** ProfileStorage[%s] Error: %s %s %s:%i", database_name_.c_str(), e.what(),
              database_path_.c_str(), kSource, __LINE__);
  } catch (const std::exception& e) {
    log_error(true, " **** ProfileStorage[%s] Error: %s: %s:%i", database_name_.c_str(), e.what(), kSource, __LINE__);
  } catch (...) {
    log_error(true, " **** ProfileStorage[%s] Error: %s", database_name_.c_str(), "unknown");
  }

  // Second step: the display order.
  try {
    // Opened without synchronisation, since the first step has already asked for it.
    auto database = make_storage(database_path_, false, false);
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    renumber(database);
    transaction.commit();
  } catch (const SQLite::Exception& e) {
    log_error(true, " **** ProfileStorage[%s] Error: %s %s %s:%i", database_name_.c_str(), e.what(),
              database_path_.c_str(), kSource, __LINE__);
  } catch (const std::exception& e) {
    log_error(true, " **** ProfileStorage[%s] Error: %s: %s:%i", database_name_.c_str(), e.what(), kSource, __LINE__);
  } catch (...) {
    log_error(true, " **** ProfileStorage[%s] Error: %s", database_name_.c_str(), "unknown");
  }
}

}  // namespace lumidrex::platform::film
