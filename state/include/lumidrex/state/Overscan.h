#pragma once
// Film gate and perforations around the frame.

#include <cstdint>
#include <mutex>
#include <string>

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct Overscan {
  bool include = true;
  bool enabled = false;
  std::string id = "film_gates_academy_super_35mm_137";  // gate: film format and frame
  std::string gate_shape_id = "film_gate_neat_normal";   // the gate's edge style
  RangeValue scale{0.f, 0.f, 100.f, 1.f, 2.f};
  RangeValue gate_defocus{0.f, 0.f, 100.f, 0.f, 25.f};
  RangeValue lens_zoom{100.f, 0.f, 100.f, 1.f, 0.5f};
  RangeValue offset_x{0.f, -100.f, 100.f, -0.5f, 0.5f};
  RangeValue offset_y{0.f, -100.f, 100.f, -0.5f, 0.5f};
  float exposure = 0.f;
  bool static_gate = true;            // one gate frame for all frames
  std::int32_t perforation_mode = 0;  // 0 "Negative", 1 "Positive", 2 "OFF"
  std::int32_t film_orientation = 0;  // 0 "Vertical", 1 "Horizontal"
  bool flip = false;
  mutable std::mutex mutex;  // serialises copying; never written

  // Takes the id of the default gate from the gate repository when it has one.
  Overscan();
  // Plain defaults (no repository), then assignment.
  Overscan(const Overscan& other);
  // Takes both locks together; assigning a record to itself changes nothing.
  Overscan& operator=(const Overscan& other);

  // Equal when the gate would be the same: ids, switches and modes equal, the range values
  // within 0.00001 and exposure within 0.001. include, enabled and the ranges' bounds are ignored.
  bool operator==(const Overscan& other) const;
};

}  // namespace lumidrex::states
