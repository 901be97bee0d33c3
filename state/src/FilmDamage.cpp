/*
 * Holds the film damage settings and guards them with a mutex when they are copied, when the list
 * of damage types is read through damage_types_locked and when one type is replaced. A new object
 * takes its list from the record defaults source, while a copy takes it from the other object.
 */
#include "lumidrex/state/FilmDamage.h"

#include "lumidrex/state/RecordDefaults.h"

namespace lumidrex::states {

FilmDamage::FilmDamage() { damage_types = record_defaults_source()->damage_type_records(); }

FilmDamage::FilmDamage(const FilmDamage& other) { *this = other; }

FilmDamage& FilmDamage::operator=(const FilmDamage& other) {
  // Needed before locking: on self-assignment the scoped_lock below would be given the same mutex
  // twice.
  if (this == &other) return *this;
  // Taking both mutexes in one scoped_lock avoids deadlock when two threads assign a pair of
  // objects in opposite directions. The mutex itself is not copied.
  std::scoped_lock lock(mutex, other.mutex);
  include = other.include;
  enabled = other.enabled;
  period = other.period;
  length = other.length;
  period_jitter = other.period_jitter;
  amount_jitter = other.amount_jitter;
  freeze = other.freeze;
  opacity = other.opacity;
  chromaticity = other.chromaticity;
  total_amount = other.total_amount;
  damage_types.clear();
  for (const PatchState& patch : other.damage_types) damage_types.push_back(patch);
  return *this;
}

// Returns a copy, so the caller can walk it after the lock is gone.
std::vector<PatchState> FilmDamage::damage_types_locked() const {
  std::lock_guard lock(mutex);
  return damage_types;
}

void FilmDamage::set_damage_type(const PatchState& patch) {
  std::lock_guard lock(mutex);
  for (PatchState& entry : damage_types) {
    if (entry.id != patch.id) continue;
    // The repository's parameters stay; the per-frame amount factor is the caller's.
    PatchState::TypeParams params = entry.type_params;
    // Only this field crosses over from the caller's type_params. If the entry holds 0.2 and the
    // patch 0.7, the entry ends with 0.7 and its other type parameters unchanged.
    params.amount_factor = patch.type_params.amount_factor;
    entry = patch;
    // Must follow the whole-record assignment, which has just overwritten type_params.
    entry.type_params = params;
    return;
  }
  // An id not in the list is appended as given, with the caller's type_params in full.
  damage_types.push_back(patch);
}

}  // namespace lumidrex::states
