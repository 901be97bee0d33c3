/*
 * Holds the overscan settings, with copying and comparison done under the locks of both objects. A
 * new object looks up the default gate in the record defaults source. Comparison is approximate
 * for the numbers and exact for ids, modes and flags.
 */
#include "lumidrex/state/Overscan.h"

#include <cmath>

#include "lumidrex/state/RecordDefaults.h"

namespace lumidrex::states {
namespace {
// The test is strict, so a difference equal to the tolerance fails, and so does a NaN on either
// side.
bool near(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; }
}  // namespace

Overscan::Overscan() {
  // When the source has no such gate, id keeps the value its member initialisation gave it.
  if (auto gate = record_defaults_source()->find_gate_id(default_gate_id())) id = std::move(*gate);
}

Overscan::Overscan(const Overscan& other) { *this = other; }

Overscan& Overscan::operator=(const Overscan& other) {
  // Also protects the lock below from receiving one mutex twice.
  if (this == &other) return *this;
  std::scoped_lock lock(mutex, other.mutex);
  include = other.include;
  enabled = other.enabled;
  id = other.id;
  gate_shape_id = other.gate_shape_id;
  scale = other.scale;
  gate_defocus = other.gate_defocus;
  lens_zoom = other.lens_zoom;
  offset_x = other.offset_x;
  offset_y = other.offset_y;
  exposure = other.exposure;
  static_gate = other.static_gate;
  perforation_mode = other.perforation_mode;
  film_orientation = other.film_orientation;
  flip = other.flip;
  return *this;
}

// The include and enabled fields are left out, so two records that differ only there compare
// equal. For the ranged settings just the value counts, not the limits.
bool Overscan::operator==(const Overscan& other) const {
  if (this == &other) return true;
  std::scoped_lock lock(mutex, other.mutex);
  // Exposure has its own, wider tolerance in the last line: exposures of 1.0 and 1.0005 match,
  // while scales of 1.0 and 1.0005 do not. With tolerances, equality does not carry over from pair
  // to pair.
  constexpr float value_tolerance = 0.00001f;
  return id == other.id && gate_shape_id == other.gate_shape_id && static_gate == other.static_gate &&
         perforation_mode == other.perforation_mode && film_orientation == other.film_orientation &&
         flip == other.flip && near(scale.value, other.scale.value, value_tolerance) &&
         near(gate_defocus.value, other.gate_defocus.value, value_tolerance) &&
         near(lens_zoom.value, other.lens_zoom.value, value_tolerance) &&
         near(offset_x.value, other.offset_x.value, value_tolerance) &&
         near(offset_y.value, other.offset_y.value, value_tolerance) &&
         near(exposure, other.exposure, 0.001f);
}

}  // namespace lumidrex::states
