#pragma once
// Defaults that the gate and patch repositories own: the default gate of the overscan
// record and the damage types of the film-damage record. The repositories implement
// RecordDefaultsSource and install it; until then a built-in source gives their defaults.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumidrex/core/Hash.h"
#include "lumidrex/state/PatchState.h"

namespace lumidrex::states {

inline constexpr const char* default_gate_name = "film_gates_academy_super_35mm_137";

// Key of the default gate.
constexpr std::uint64_t default_gate_id() { return fnv1a64(default_gate_name); }

class RecordDefaultsSource {
 public:
  virtual ~RecordDefaultsSource() = default;
  // Id text of the gate stored under key; nothing when there is none.
  virtual std::optional<std::string> find_gate_id(std::uint64_t key) const = 0;
  // Type record of every patch-repository entry, in the repository's order.
  virtual std::vector<PatchState> damage_type_records() const = 0;
};

// The source the records ask; the built-in one until another is installed.
std::shared_ptr<const RecordDefaultsSource> record_defaults_source();
// Installs source; an empty pointer puts the built-in source back.
void set_record_defaults_source(std::shared_ptr<const RecordDefaultsSource> source);
std::shared_ptr<const RecordDefaultsSource> builtin_record_defaults_source();

}  // namespace lumidrex::states
