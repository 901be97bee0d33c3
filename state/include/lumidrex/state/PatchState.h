#pragma once
// One film-damage type (dust, scratches or hairs).

#include <cstdint>
#include <string>

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct PatchState {
  // Parameters of the type's image set, copied from the patch repository; only the
  // per-frame animation writes amount_factor.
  struct TypeParams {
    float amount_factor = 1.f;  // multiplier of amount for the current frame
    std::uint64_t reference_size = 3840;  // frame width the patch images are drawn for
    bool random_scale_y = true;
    bool random_scale_x = true;
    bool random_warp = true;
    bool random_rotation = true;
  };

  bool enabled = true;
  std::string name;  // display name ("Dust", ...)
  std::string id;    // type id ("dust", ...)
  TypeParams type_params;
  RangeValue amount{4.f, 0.f, 128.f, 0.f, 128.f};  // number of patches
  RangeValue negative_balance{0.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue size_balance{50.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue opacity{100.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue scale{50.f, 0.f, 100.f, 0.f, 2.f};
  RangeValue chromaticity{100.f, 0.f, 100.f, 0.f, 1.f};
};

}  // namespace lumidrex::states
