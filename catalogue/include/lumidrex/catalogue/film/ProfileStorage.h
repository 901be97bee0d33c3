#pragma once
// Film and print profile databases of a user container ("film_profiles_1_4.db",
// "print_profiles_1_4.db"). A profile may be stored in several revisions; readers use the
// rows marked actual. The storage keeps a display order, renumbered after every change.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lumidrex/catalogue/common/ProfileInfo.h"
#include "lumidrex/core/Error.h"

namespace SQLite {
class Database;
}

namespace lumidrex::platform::film {

inline constexpr const char* kFilmDatabaseName = "film_profiles_1_4.db";
inline constexpr const char* kPrintDatabaseName = "print_profiles_1_4.db";
// Version of the writer stored in every profile row.
inline constexpr std::int32_t kFilmDbVersion = 1110;

class ProfileStorage {
 public:
  using ProfileInfo = common::profile::ProfileInfo;

  // The film database of the container.
  ProfileStorage(const std::string& container_dir, bool read_only);
  // Never throws. Unless read_only, synchronises the schema and the rows: is_actual follows
  // the existence of each profile's file, missing expand settings are read from the file,
  // and the display order is renumbered.
  ProfileStorage(const std::string& container_dir, const std::string& database_name, bool read_only);
  ProfileStorage(const ProfileStorage&) = delete;
  ProfileStorage& operator=(const ProfileStorage&) = delete;
  virtual ~ProfileStorage() = default;

  // The actual row of the id with the highest revision and db_version >= db_version.
  // 602 "Film profile has not been found..." when there is none; 400 on failure.
  expected<ProfileInfo> get_profile(const std::string& id, int db_version);
  // Ids of the actual, video-enabled, published (any, in test mode) profiles by id;
  // empty when the query fails (logged).
  std::vector<std::string> get_profile_ids(int db_version = -1);
  // Display position of the profile's actual row, -1 when there is none.
  std::int32_t get_profile_index(const std::string& id);
  // Stores the record unless an actual row of the same or a higher revision with the same
  // published flag exists (force stores it anyway). 604 on a read-only storage.
  Error update_profile(const ProfileInfo& profile, bool force);

  bool is_read_only() const { return read_only_; }
  const std::string& get_container_dir() const { return container_dir_; }
  const std::string& get_database_name() const { return database_name_; }
  const std::string& get_database_path() const { return database_path_; }

 private:
  // Throws on a database failure; nullopt when no actual row matches.
  std::optional<ProfileInfo> find_profile(SQLite::Database& database, std::uint64_t hash, int db_version) const;
  // Throws on a database failure.
  Error update_profile(SQLite::Database& database, const ProfileInfo& profile, bool force);
  void renumber(SQLite::Database& database) const;
  void sync_profiles();

  bool read_only_;
  std::string container_dir_;
  std::string database_name_;
  std::string database_path_;
  std::mutex mutex_;
};

}  // namespace lumidrex::platform::film

namespace lumidrex::platform::print {

// The film storage over the print database.
class ProfileStorage : public film::ProfileStorage {
 public:
  ProfileStorage(const std::string& container_dir, bool read_only)
      : film::ProfileStorage(container_dir, film::kPrintDatabaseName, read_only) {}
};

}  // namespace lumidrex::platform::print
