#pragma once
// The print transforms a look can end in: three built-in transforms and the user's print
// profiles, in one process-wide ordered list.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "lumidrex/catalogue/common/ProfileInfo.h"

namespace lumidrex::platform {
class User;
}

namespace lumidrex {

struct TransformEntry {
  std::string id;    // compared exactly
  std::string name;  // display name
  std::string path;  // LUT file; empty for a built-in transform
  std::uint64_t id_hash = 0;        // FNV-1a 64 of id
  bool is_function = false;         // computed by the pipeline, no file
  bool compensate_paper = false;    // -> film.compensate_paper
  bool normalize = false;           // -> film.profile.normalize
  bool has_iso_index = false;       // the print medium takes an ISO index
  bool cineon_print_space = false;  // -> print_options.cineon_print_space
  bool in_container = false;        // path is relative to the user container folder

  bool operator==(const TransformEntry&) const = default;
};

// Ids of the built-in transforms, in registry order.
inline constexpr const char* kLinearTransformId = "linear";
inline constexpr const char* kCineonFilmLogTransformId = "cineon:film-log";
inline constexpr const char* kEnduraPaperTransformId = "kodak:endura-glossy:paper";

// The built-in entries, in order, with their hashes.
std::vector<TransformEntry> builtin_transforms();
// The entry of a print profile: id, caption as name, local_path as path.
TransformEntry print_profile_transform(const common::profile::ProfileInfo& profile);

// The list is rebuilt from parameter-change calls on any host thread while renders read
// it: every operation takes the registry's lock, and readers get copies, never references.
class TransformRegistry {
 public:
  // Holds the built-in entries.
  TransformRegistry();
  TransformRegistry(const TransformRegistry&) = delete;
  TransformRegistry& operator=(const TransformRegistry&) = delete;

  // Empties the list and appends the built-in entries.
  void add_builtin_transforms();
  // Appended to an empty list, otherwise inserted before the current last entry.
  void add_print_profile(const common::profile::ProfileInfo& profile);
  // Replaces the list by the built-in entries with the user's print profiles (storage
  // order) before the last one; profiles that fail to load are skipped. A storage that
  // lists no id leaves the list as it was. The storage is read first and the new list is
  // swapped in at once, so readers see the old list or the new one, never a part.
  // Returns the number of print profiles added.
  std::size_t add_print_profiles(const platform::User& user);

  // A consistent copy of the whole list.
  std::vector<TransformEntry> entries() const;
  std::size_t size() const;
  // A copy of the entry at index; nullopt past the end.
  std::optional<TransformEntry> entry_at(std::size_t index) const;
  // A copy of the first entry with that id.
  std::optional<TransformEntry> find(const std::string& id) const;

 private:
  mutable std::shared_mutex mutex_;
  std::vector<TransformEntry> entries_;
};

// The process-wide registry, created with the built-in entries on first use.
TransformRegistry& transform_registry();

// transform_registry().add_print_profiles(user).
void add_print_profiles(const platform::User& user);

}  // namespace lumidrex
