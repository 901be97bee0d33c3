#pragma once
// Dust, scratches and hairs laid over the frame.

#include <cstdint>
#include <mutex>
#include <vector>

#include "lumidrex/state/PatchState.h"
#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct FilmDamage {
  bool include = true;
  bool enabled = false;
  std::int32_t period = 1;
  std::int32_t length = 120;
  bool period_jitter = true;
  bool amount_jitter = true;
  bool freeze = false;
  RangeValue opacity{100.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue chromaticity{100.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue total_amount{0.f, -50.f, 50.f, 0.5f, 1.5f};  // scales every type's amount
  std::vector<PatchState> damage_types;
  mutable std::recursive_mutex mutex;  // serialises copying; never written

  // Fills damage_types with the type record of every patch-repository entry.
  FilmDamage();
  // Plain defaults (no repository), then assignment.
  FilmDamage(const FilmDamage& other);
  // Takes both locks together; assigning a record to itself changes nothing.
  FilmDamage& operator=(const FilmDamage& other);

  // A copy of the list taken under the lock.
  std::vector<PatchState> damage_types_locked() const;
  // Replaces the entry with the same id (of type_params only amount_factor), else appends a copy.
  void set_damage_type(const PatchState& patch);
};

}  // namespace lumidrex::states
