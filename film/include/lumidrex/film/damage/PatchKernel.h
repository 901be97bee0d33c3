#pragma once
// The patches of one film-damage type over a frame: how many this frame, which images, and
// the stages of up to six patches per launch that draw them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/film/damage/PatchBundle.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/state/PatchState.h"

namespace lumidrex {

namespace impl {
struct PatchKernelImpl;
}

// On kernel_lumidrex_pass for its fallback copy. process() draws the frame's patches of the
// type from the source into the destination in stages ("kernel_lumidrex_patch0N_overlay"):
// the first reads the source, every later one reads and writes the destination. Every patch
// gets a fresh random placement unless the options freeze it. With nothing to draw (a count
// of 0, no bundle, no images) the source is copied. Failures are logged, never thrown.
class PatchKernel : public PassKernel {
 public:
  struct Options {
    bool amount_jitter = false;  // up to 10 patches fewer per frame
    bool freeze = false;         // the same images at the same places on every frame
    // Multiplies every patch sample when larger than 1x1; a 1x1 texture (or none) means no mask.
    std::shared_ptr<TextureHolder> damage_mask;
  };

  // One launch: its kernel name and the patch slots it draws.
  struct Stage {
    std::string kernel_name;
    std::int32_t first_slot = 0;
    std::int32_t slot_count = 0;
    bool operator==(const Stage&) const = default;
  };

  // state: the type's record with amount, opacity and chromaticity already scaled by the
  // look's global settings. bundle: the type's images (may be empty).
  PatchKernel(const void* command_queue, const states::PatchState& state, const std::shared_ptr<PatchBundle>& bundle,
              const Options& options, const std::shared_ptr<TextureHolder>& source,
              const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
              const std::string& library_path = {});
  ~PatchKernel() override;

  using PassKernel::process;
  void process() override;

  // Six patches per full stage, then one stage of the rest.
  static std::vector<Stage> stage_plan(std::uint64_t count);
  // floor(amount x amount_factor), or floor(amount) when frozen.
  static std::uint64_t patch_count(const states::PatchState& state, bool freeze);
  // This frame's count: patch_count, or with amount_jitter (not frozen) a uniform draw from
  // max(n - 10, 0) .. n of the process-wide count generator.
  static std::uint64_t frame_count(const states::PatchState& state, const Options& options);
  // The inverse patches this kernel may still draw (counted down by every draw).
  std::int32_t inverse_budget() const;
  // The patch textures stocked so far; a slot's index is its place here.
  std::size_t stocked_textures() const;
  // Stages that read their own destination draw only the pixels of their patches' boxes (on by
  // default); off, they go over the whole frame. Both give the same frame.
  void set_in_place_boxes(bool on);

 private:
  std::shared_ptr<impl::PatchKernelImpl> impl_;
  bool boxes_ = true;
};

// Restarts the process-wide generators of patch counts and placements from seed, so that a
// sequence of frames can be drawn again. They are otherwise seeded once from the system.
void seed_patch_random(std::uint64_t seed);

}  // namespace lumidrex
