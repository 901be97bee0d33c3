/*
 * Keeps the ordered list of print transforms: three built-in functions plus the print profiles
 * added to them. Profiles go in ahead of the last entry, which keeps the linear and film log
 * built-ins in front and the paper built-in at the end. A shared mutex guards the list: readers
 * hold it shared and hand out copies, while writers prepare their entries first and hold it
 * exclusively for the swap or insertion alone. An index may therefore stand for another entry
 * after a change.
 */
#include "lumidrex/state/TransformRegistry.h"

#include <mutex>

#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/User.h"

namespace lumidrex {
namespace {

TransformEntry builtin(const char* id, const char* name, bool compensate_paper, bool normalize,
                       bool cineon_print_space) {
  TransformEntry entry;
  entry.id = id;
  entry.name = name;
  entry.id_hash = fnv1a64(entry.id);
  entry.is_function = true;
  entry.compensate_paper = compensate_paper;
  entry.normalize = normalize;
  entry.has_iso_index = false;
  entry.cineon_print_space = cineon_print_space;
  entry.in_container = true;
  return entry;
}

// Starting from Linear, Cineon, Paper, adding A and then B gives Linear, Cineon, A, B, Paper. An
// empty list is handled apart because end() - 1 is undefined there.
void insert_before_last(std::vector<TransformEntry>& entries, TransformEntry entry) {
  if (entries.empty()) {
    entries.push_back(std::move(entry));
  } else {
    entries.insert(entries.end() - 1, std::move(entry));
  }
}

}  // namespace

std::vector<TransformEntry> builtin_transforms() {
  return {
      builtin(kLinearTransformId, "Linear", false, true, false),
      builtin(kCineonFilmLogTransformId, "Cineon Film Log", true, false, true),
      builtin(kEnduraPaperTransformId, "Kodak Endura Glossy Paper", false, false, false),
  };
}

TransformEntry print_profile_transform(const common::profile::ProfileInfo& profile) {
  TransformEntry entry;
  entry.id = profile.id;
  entry.name = profile.caption;
  entry.path = profile.local_path;
  entry.id_hash = fnv1a64(entry.id);
  entry.is_function = false;
  entry.compensate_paper = true;
  entry.normalize = false;
  entry.has_iso_index = true;
  entry.cineon_print_space = false;
  entry.in_container = true;
  return entry;
}

TransformRegistry::TransformRegistry() : entries_(builtin_transforms()) {}

// Replaces the whole list, so print profiles added earlier are dropped.
void TransformRegistry::add_builtin_transforms() {
  auto builtins = builtin_transforms();
  std::unique_lock lock(mutex_);
  entries_ = std::move(builtins);
}

void TransformRegistry::add_print_profile(const common::profile::ProfileInfo& profile) {
  auto entry = print_profile_transform(profile);
  std::unique_lock lock(mutex_);
  insert_before_last(entries_, std::move(entry));
}

std::size_t TransformRegistry::add_print_profiles(const platform::User& user) {
  // The storage is read without the registry's lock; it serialises its own reads.
  const auto storage = user.get_print_storage();
  // Without a storage or any profile ids the current list stays untouched.
  if (!storage) return 0;
  const auto ids = storage->get_profile_ids(-1);
  if (ids.empty()) return 0;

  // Starting over from the built-ins makes a repeated call replace the earlier profiles instead of
  // piling them up. With five ids, one of which yields no profile, the new list has seven entries
  // and the call returns 4.
  auto entries = builtin_transforms();
  std::size_t added = 0;
  for (const auto& id : ids) {
    auto profile = storage->get_profile(id, -1);
    if (!profile) continue;
    insert_before_last(entries, print_profile_transform(*profile));
    ++added;
  }
  std::unique_lock lock(mutex_);
  entries_ = std::move(entries);
  return added;
}

std::vector<TransformEntry> TransformRegistry::entries() const {
  std::shared_lock lock(mutex_);
  return entries_;
}

std::size_t TransformRegistry::size() const {
  std::shared_lock lock(mutex_);
  return entries_.size();
}

std::optional<TransformEntry> TransformRegistry::entry_at(std::size_t index) const {
  std::shared_lock lock(mutex_);
  if (index >= entries_.size()) return std::nullopt;
  return entries_[index];
}

// Where two entries share an id, the one nearer the front wins.
std::optional<TransformEntry> TransformRegistry::find(const std::string& id) const {
  std::shared_lock lock(mutex_);
  for (const auto& entry : entries_) {
    if (entry.id == id) return entry;
  }
  return std::nullopt;
}

TransformRegistry& transform_registry() {
  static TransformRegistry registry;
  return registry;
}

void add_print_profiles(const platform::User& user) { transform_registry().add_print_profiles(user); }

}  // namespace lumidrex
