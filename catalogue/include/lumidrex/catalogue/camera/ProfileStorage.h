#pragma once
// Camera profile database of a user container ("camera_profile_1_4.db"): the camera profiles
// with the vendors, models and recording formats they belong to.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "lumidrex/catalogue/camera/ProfileInfo.h"
#include "lumidrex/catalogue/camera/References.h"
#include "lumidrex/core/Error.h"

namespace SQLite {
class Database;
}

namespace lumidrex::platform::camera {

inline constexpr const char* kCameraDatabaseName = "camera_profile_1_4.db";
// Version of the writer stored in every profile row.
inline constexpr std::int32_t kCameraDbVersion = 1110;

class ProfileStorage {
 public:
  using ProfileInfo = ::lumidrex::camera::ProfileInfo;
  using Vendor = ::lumidrex::camera::Vendor;
  using Model = ::lumidrex::camera::Model;
  using Format = ::lumidrex::camera::Format;
  using References = ::lumidrex::camera::References;

  // Never throws. Unless read_only, synchronises the schema and assigns missing hashes.
  ProfileStorage(const std::string& container_dir, bool read_only);
  ProfileStorage(const ProfileStorage&) = delete;
  ProfileStorage& operator=(const ProfileStorage&) = delete;

  // By the FNV-1a hash of id. 602 "Camera profile has not been found..." when no published
  // row (any row in test mode) with db_version >= db_version exists; 400 on failure.
  expected<ProfileInfo> get_profile(const std::string& id, int db_version);
  expected<ProfileInfo> get_profile_by_hash(std::uint64_t hash, int db_version);

  // List queries: empty on failure (logged). Published rows only unless in test mode.
  std::vector<ProfileInfo> get_profiles();  // video-enabled profiles by caption
  std::vector<Vendor> get_vendors();        // by name
  std::vector<Model> get_models(const std::string& vendor_id);
  std::vector<ProfileInfo> get_model_profiles(const std::string& vendor_id, const std::string& model_id, int db_version);

  // Replace the vendor, model and format lists and republish them from the profiles.
  Error update_references(const References& references);
  // Stores a profile, replacing the one with its id and the one with its vendor, model and format.
  Error update_profile(const ProfileInfo& profile);

  bool is_read_only() const { return read_only_; }
  bool is_test_mode() const { return test_mode_; }
  const std::string& get_database_path() const { return database_path_; }

 private:
  void update_vendor_published(SQLite::Database& database, bool published, const std::string& vendor_id);
  void update_model_published(SQLite::Database& database, bool published, const std::string& model_id);

  bool read_only_;
  std::string container_dir_;
  std::string database_path_;
  std::mutex mutex_;
  bool test_mode_;
};

}  // namespace lumidrex::platform::camera
