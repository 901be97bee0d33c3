/*
 * Stores camera profiles with their vendors, models and formats in a SQLite database and answers
 * the catalogue's queries. Each operation takes the mutex, builds the table descriptions and opens
 * its own connection through make_storage; reads turn the data blobs back into records, and writes
 * run in one immediate transaction. The published flags of vendors, models and formats are
 * derived: after a change, update_vendor_published and update_model_published recompute them from
 * the profiles. Failures are logged and come back as an error or an empty list.
 */
#include "lumidrex/catalogue/camera/ProfileStorage.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>

#include "camera/CameraSchema.h"
#include "db/MessagePack.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Time.h"

namespace lumidrex::platform::camera {
namespace {

using impl::Tables;

constexpr const char* kSource = "src/camera/ProfileStorage";
constexpr const char* kNotFound = "Camera profile has not been found...";
constexpr const char* kReadOnly = "Profile db is read only";

// Published rows, or every row in test mode (the second bound value).
constexpr const char* kPublished = R"(("is_published" = 1 OR ?))";

// Called anew for each operation, so that the default of "updated_at" is the current time and not
// that of process start.
Tables tables() { return impl::camera_tables(static_cast<std::int64_t>(current_utc_time())); }

// A connection to the database; the first writable one of a process synchronises the schema.
SQLite::Database make_storage(const std::string& path, bool read_only, const Tables& t) {
  auto database = db::open_database(path, read_only);
  if (!read_only) {
    db::once_per_path(path, [&] {
      try {
        // A failed synchronisation is logged and swallowed inside the callback, so the caller
        // still gets its connection.
        db::sync_schema(database, t.schema());
      } catch (const std::exception& e) {
        log_error(true, " **** camera::ProfileStorage sync schema error: %s", e.what());
      } catch (...) {
        log_error(true, " **** camera::ProfileStorage sync schema error: %s", "unknown");
      }
    });
  }
  return database;
}

// Runs a list query; any failure is logged and gives an empty list.
template <class Record, class Query>
std::vector<Record> list_query(Query&& query) {
  // The query is passed as a callable so that opening the database happens inside this try as
  // well.
  try {
    std::vector<Record> records;
    // A single blob that cannot be decoded ends the loop, and the records read so far are dropped
    // with it.
    for (const auto& row : query()) records.push_back(db::from_data<Record>(row.data));
    return records;
  } catch (const std::exception& e) {
    log_error(true, " **** camera::ProfileStorage Error: %s %s:%i", e.what(), kSource, __LINE__);
  } catch (...) {
    log_error(true, " **** camera::ProfileStorage Error: %s", "unknown");
  }
  return {};
}

}  // namespace

ProfileStorage::ProfileStorage(const std::string& container_dir, bool read_only)
    : read_only_(read_only),
      container_dir_(container_dir),
      database_path_(container_dir + "/" + kCameraDatabaseName),
      test_mode_(std::getenv("LUMIDREX_TEST_MODE_PROFILES") != nullptr) {
  try {
    // Only logged: the constructor goes on, and a database that cannot be opened is then reported
    // by the handlers below.
    if (check_file_access(container_dir_, 4)) {
      log_error(true, " **** camera::ProfileStorage Error: %s %s %s:%i", "storage container dir is not created",
                container_dir_.c_str(), kSource, __LINE__);
    }
    if (!read_only_) {
      // Rows of older writers may lack their hash; rows of later writers are left alone.
      const auto t = tables();
      auto database = make_storage(database_path_, false, t);
      const auto rows = t.profiles.select(database, R"("hash" = 0 AND "db_version" <= ?)", R"("caption" ASC)",
                                          kCameraDbVersion);
      // IMMEDIATE takes the write lock at the start instead of at the first UPDATE. Without the
      // commit the destructor rolls back, so either all the missing hashes are filled in or none.
      SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
      for (const auto& row : rows) {
        // The hash must equal the one get_profile computes from the id, as that is the only column
        // it searches by.
        db::execute(database, R"(UPDATE "profiles" SET "hash" = ? WHERE "id" = ?)", fnv1a64(row.id), row.id);
      }
      transaction.commit();
    }
  } catch (const SQLite::Exception& e) {
    log_error(true, " **** camera::ProfileStorage Error: %s %s %s:%i", e.what(), database_path_.c_str(), kSource,
              __LINE__);
  } catch (const std::exception& e) {
    log_error(true, " **** camera::ProfileStorage Error: %s %s %s:%i", database_path_.c_str(), e.what(), kSource,
              __LINE__);
  } catch (...) {
    log_error(true, " **** camera::ProfileStorage Error: %s", "unknown");
  }
}

// Takes no lock itself; get_profile_by_hash does.
expected<ProfileStorage::ProfileInfo> ProfileStorage::get_profile(const std::string& id, int db_version) {
  return get_profile_by_hash(fnv1a64(id), db_version);
}

// Unlike the lists, this also finds a profile that is not video-enabled. Outside test mode an
// unpublished profile is reported as not_found, just like an unknown one.
expected<ProfileStorage::ProfileInfo> ProfileStorage::get_profile_by_hash(std::uint64_t hash, int db_version) {
  std::lock_guard lock(mutex_);
  try {
    const auto t = tables();
    auto database = make_storage(database_path_, read_only_, t);
    // The values bind in the order of the question marks: hash, test mode, minimum db_version. In
    // the list queries the test mode comes first because kPublished opens their condition.
    const auto rows = t.profiles.select(
        database, std::string(R"("hash" = ? AND )") + kPublished + R"( AND "db_version" >= ?)", "", hash, test_mode_,
        db_version);
    if (rows.empty()) return unexpected(Error(ErrorCode::not_found, kNotFound));
    // The record comes from the blob; the columns only served to select the row.
    return db::from_data<ProfileInfo>(rows.front().data);
  } catch (const std::exception& e) {
    log_error(true, " **** camera::ProfileStorage Error: %s %s:%i", e.what(), kSource, __LINE__);
    return unexpected(Error(ErrorCode::failure, e.what()));
  } catch (...) {
    log_error(true, " **** camera::ProfileStorage Error: %s", "unknown");
    return unexpected(Error(ErrorCode::failure, "unknown"));
  }
}

// The lock is held until the list is complete, and an empty list can mean either no match or a
// logged failure.
std::vector<ProfileStorage::ProfileInfo> ProfileStorage::get_profiles() {
  std::lock_guard lock(mutex_);
  return list_query<ProfileInfo>([&] {
    const auto t = tables();
    auto database = make_storage(database_path_, read_only_, t);
    return t.profiles.select(database, std::string(kPublished) + R"( AND "is_video_enabled" = 1)", R"("caption" ASC)",
                             test_mode_);
  });
}

std::vector<ProfileStorage::Vendor> ProfileStorage::get_vendors() {
  std::lock_guard lock(mutex_);
  return list_query<Vendor>([&] {
    const auto t = tables();
    auto database = make_storage(database_path_, read_only_, t);
    return t.vendors.select(database, kPublished, R"("name" ASC)", test_mode_);
  });
}

// An unknown vendor gives an empty list.
std::vector<ProfileStorage::Model> ProfileStorage::get_models(const std::string& vendor_id) {
  std::lock_guard lock(mutex_);
  return list_query<Model>([&] {
    const auto t = tables();
    auto database = make_storage(database_path_, read_only_, t);
    return t.models.select(database, std::string(kPublished) + R"( AND "vendor_id" = ?)", R"("name" ASC)", test_mode_,
                           vendor_id);
  });
}

// Narrows get_profiles to one model of one vendor and to rows written with at least db_version.
std::vector<ProfileStorage::ProfileInfo> ProfileStorage::get_model_profiles(const std::string& vendor_id,
                                                                           const std::string& model_id, int db_version) {
  std::lock_guard lock(mutex_);
  return list_query<ProfileInfo>([&] {
    const auto t = tables();
    auto database = make_storage(database_path_, read_only_, t);
    return t.profiles.select(database,
                             std::string(kPublished) +
                                 R"( AND "vendor_id" = ? AND "model_id" = ? AND "is_video_enabled" = 1 AND "db_version" >= ?)",
                             R"("caption" ASC)", test_mode_, vendor_id, model_id, db_version);
  });
}

Error ProfileStorage::update_profile(const ProfileInfo& profile) {
  // Refused before the lock is taken or a connection is opened.
  if (read_only_) return Error(ErrorCode::invalid_data, kReadOnly);
  std::lock_guard lock(mutex_);
  try {
    const auto t = tables();
    auto database = make_storage(database_path_, false, t);
    // The profile and the flags derived from it change together: an exception before commit rolls
    // all of it back.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // REPLACE also drops a stored profile of the same vendor, model and format.
    t.profiles.insert(database, impl::make_profile_row(profile), true);
    // The order matters: the first pass clears the flag for vendors with an unpublished profile,
    // the second sets it for those with a published one. With one profile of each sort the flag
    // goes to 0 and then to 1, so a single published profile is enough. Swapped, the unpublished
    // one would win.
    update_vendor_published(database, false, profile.vendor_id);
    update_vendor_published(database, true, profile.vendor_id);
    // The same two passes for the model, again with the publishing one last.
    update_model_published(database, false, profile.model_id);
    update_model_published(database, true, profile.model_id);
    transaction.commit();
    return ok();
  } catch (const std::exception& e) {
    log_error(true, " **** camera::ProfileStorage Error: %s %s:%i", e.what(), kSource, __LINE__);
    return Error(ErrorCode::failure, e.what());
  } catch (...) {
    log_error(true, " **** camera::ProfileStorage Error: %s", "unknown");
    return Error(ErrorCode::failure, "unknown");
  }
}

// Replaces the three reference tables with the given lists and then brings the published flags in
// line with the stored profiles. Empty lists leave empty tables. Profiles are not deleted, though
// they may be withdrawn.
Error ProfileStorage::update_references(const References& references) {
  if (read_only_) return Error(ErrorCode::invalid_data, kReadOnly);
  std::lock_guard lock(mutex_);
  try {
    const auto t = tables();
    auto database = make_storage(database_path_, false, t);
    // Covers the deletions too, so a failure further down brings the old references back.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    db::execute(database, R"(DELETE FROM "vendors")");
    db::execute(database, R"(DELETE FROM "models")");
    db::execute(database, R"(DELETE FROM "formats")");

    // Within one list the first record of an id wins.
    for (const auto& vendor : references.vendors) {
      const auto row = impl::make_vendor_row(vendor);
      // The query runs on the same connection and therefore sees the rows inserted earlier in this
      // transaction. Of two vendors with the same id, the second finds the first and is skipped.
      if (db::select_texts(database, R"(SELECT "id" FROM "vendors" WHERE "id" = ?)", row.id).empty()) {
        t.vendors.insert(database, row, true);
      }
    }
    for (const auto& model : references.models) {
      const auto row = impl::make_model_row(model);
      if (db::select_texts(database, R"(SELECT "id" FROM "models" WHERE "id" = ?)", row.id).empty()) {
        t.models.insert(database, row, true);
      }
    }
    for (const auto& format : references.formats) {
      const auto row = impl::make_format_row(format);
      if (db::select_texts(database, R"(SELECT "id" FROM "formats" WHERE "id" = ?)", row.id).empty()) {
        t.formats.insert(database, row, true);
      }
    }

    // A published profile whose format is gone is withdrawn; a format with a profile
    // that is not video-enabled is withdrawn.
    for (const auto& profile : t.profiles.select(database, "", "")) {
      // The formats table was refilled above, so this tests against the new lists.
      const bool has_format =
          !db::select_texts(database, R"(SELECT "id" FROM "formats" WHERE "id" = ?)", profile.format_id).empty();
      if (!has_format && profile.is_published) {
        // Matches by format, so one statement withdraws all profiles of the missing format. The
        // list being walked was read beforehand; later profiles of that format repeat the update
        // without further effect.
        db::execute(database, R"(UPDATE "profiles" SET "is_published" = 0 WHERE "format_id" = ?)", profile.format_id);
      } else if (!profile.is_video_enabled) {
        db::execute(database, R"(UPDATE "formats" SET "is_published" = 0 WHERE "id" = ?)", profile.format_id);
      }
    }
    // Runs after the loop so that, outside test mode, a profile withdrawn there no longer
    // publishes its vendor or model. An empty id means all of them. The clearing pass is not
    // needed here, since the vendor and model rows were just inserted unpublished.
    update_vendor_published(database, true, std::string());
    update_model_published(database, true, std::string());
    transaction.commit();
    return ok();
  } catch (const std::exception& e) {
    log_error(true, " **** camera::ProfileStorage Error: %s %s:%i", e.what(), kSource, __LINE__);
    return Error(ErrorCode::failure, e.what());
  } catch (...) {
    log_error(true, " **** camera::ProfileStorage Error: %s", "unknown");
    return Error(ErrorCode::failure, "unknown");
  }
}

// Sets the flag of each vendor that has a video-enabled profile in the given published state, and
// of all that vendor's formats. An empty vendor_id covers all vendors. It relies on the caller for
// the lock and the transaction.
void ProfileStorage::update_vendor_published(SQLite::Database& database, bool published, const std::string& vendor_id) {
  if (read_only_) return;
  try {
    // In test mode the second value makes both states match, so a clearing pass followed by a
    // publishing pass ends with the vendor published. A vendor without a video-enabled profile is
    // not selected and keeps its flag.
    const char* base = R"(SELECT "vendor_id" FROM "profiles" WHERE ("is_published" = ? OR ?) AND "is_video_enabled" = 1)";
    const auto vendors = vendor_id.empty()
                             ? db::select_texts(database, base, published, test_mode_)
                             : db::select_texts(database, std::string(base) + R"( AND "vendor_id" = ?)", published,
                                                test_mode_, vendor_id);
    // A vendor may occur once for each matching profile; repeating the updates changes nothing
    // more.
    for (const auto& v : vendors) {
      db::execute(database, R"(UPDATE "vendors" SET "is_published" = ? WHERE "id" = ?)", published, v);
      db::execute(database, R"(UPDATE "formats" SET "is_published" = ? WHERE "vendor_id" = ?)", published, v);
    }
  } catch (const std::exception& e) {
    // The error stops here, so the calling update carries on to its next step.
    log_error(true, " **** camera::ProfileStorage Error: %s %s:%i", e.what(), kSource, __LINE__);
  } catch (...) {
    log_error(true, " **** camera::ProfileStorage Error: %s", "unknown");
  }
}

// The counterpart for models. Here profiles that are not video-enabled count as well, so a model
// can be published through a photo-only profile.
void ProfileStorage::update_model_published(SQLite::Database& database, bool published, const std::string& model_id) {
  if (read_only_) return;
  try {
    const char* base = R"(SELECT "model_id" FROM "profiles" WHERE ("is_published" = ? OR ?))";
    // An empty model_id selects the models of all matching profiles, as update_references needs;
    // otherwise just the one given.
    const auto models = model_id.empty() ? db::select_texts(database, base, published, test_mode_)
                                         : db::select_texts(database, std::string(base) + R"( AND "model_id" = ?)",
                                                            published, test_mode_, model_id);
    for (const auto& v : models) {
      db::execute(database, R"(UPDATE "models" SET "is_published" = ? WHERE "id" = ?)", published, v);
    }
  } catch (const std::exception& e) {
    log_error(true, " **** camera::ProfileStorage Error: %s %s:%i", e.what(), kSource, __LINE__);
  } catch (...) {
    log_error(true, " **** camera::ProfileStorage Error: %s", "unknown");
  }
}

}  // namespace lumidrex::platform::camera
