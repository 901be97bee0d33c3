#pragma once
// The random placement of film-damage patches: the process-wide generators, the draw of one
// patch record and its fit to the frame.

#include <cstdint>
#include <mutex>
#include <random>

#include "lumidrex/state/PatchState.h"
#include "shared/PatchParams.h"

namespace lumidrex::impl {

// The generators and distributions every patch kernel of the process draws from. They are not
// safe for concurrent use: each draw sequence runs inside one call of with_sources, under one lock.
class PatchRandom {
 public:
  struct Sources {
    std::mt19937_64 placement;  // every draw but the patch count
    std::mt19937_64 count;      // the per-frame patch count
    std::normal_distribution<float> rotation{0.0f, 1.0f};
    std::uniform_int_distribution<int> flip{0, 3};
    std::uniform_real_distribution<float> position{0.0f, 1.0f};
    std::normal_distribution<float> corner{-0.2f, 0.2f};
    std::uniform_real_distribution<float> opacity{0.7f, 1.0f};
    std::uniform_real_distribution<float> scale{0.4f, 1.0f};
  };

  // Seeded with one 32-bit draw of the system's random device each.
  static PatchRandom& instance();

  template <class F>
  auto with_sources(F&& f) {
    std::lock_guard guard(mutex_);
    return f(sources_);
  }
  // Both generators restarted from seed, the distributions emptied.
  void seed(std::uint64_t seed);

 private:
  PatchRandom();
  std::mutex mutex_;
  Sources sources_;
};

// One patch of the type drawn afresh: position, scale, angle, warp, opacity, flips, and the
// inverse flag while the budget (decremented first) stays above 0. viewport_scale is left 0.
patch_params_t draw_patch(const states::PatchState& state, std::int32_t& inverse_budget);

// The record fitted to a frame of width x height: its viewport scale, and its scale by the
// frame's size over the patch images' reference width (that of the first state fitted in the
// process).
void fit_patch(patch_params_t& params, const states::PatchState& state, std::uint64_t width, std::uint64_t height);

// Pixels x0 .. x1 - 1, y0 .. y1 - 1 of a width x height frame outside which a patch of
// patch_width x patch_height placed by params changes nothing: the box in which the device tests
// the patch, narrowed to the pixels whose sampling position can land on the patch image, widened
// by two pixels against the device's rounding and clipped to the frame.
struct PatchBox {
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PatchBox patch_box(const patch_params_t& params, std::int64_t patch_width, std::int64_t patch_height,
                   std::int64_t width, std::int64_t height);

}  // namespace lumidrex::impl
