#pragma once
// The folded passes of halation and bloom: each effect renders its maps at the working size
// into float4 buffers of the pool; one full-size pass (kernel_light_composite) lays either or
// both over the source and mixes them as the halation-bloom mixer does.

#include <cstdint>
#include <functional>
#include <memory>

#include "FoldedPasses.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/state/State.h"

namespace lumidrex {

// Whether halation and bloom run their folded passes from this source into this destination:
// both set, and the source's and the work textures' formats ones the folded passes round as.
bool folds_light(const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination);

struct HalationMaps {
  std::shared_ptr<MemoryHolder> halation;  // the halation image's red, green and blue; the mask's luma
  std::shared_ptr<MemoryHolder> base;      // the layer's base, unless it is the source itself
  std::int32_t width = 0, height = 0;
};

struct BloomMaps {
  std::shared_ptr<MemoryHolder> glow, emission;
  std::int32_t width = 0, height = 0;
};

// What each effect's first pass writes from the source at the working size, and the settings
// it writes them by (bound in the input kernels' order of arguments).
struct HalationInput {
  std::shared_ptr<MemoryHolder> resampled, mask;
  std::shared_ptr<MemoryHolder> base;  // the layer's base, unless it is the source itself
  std::int32_t width = 0, height = 0;
  float low = 0.0f, high = 0.0f, smoothness = 0.0f;
  std::int32_t base_mode = 0, round = 0;
};

struct BloomInput {
  std::shared_ptr<MemoryHolder> working, threshold, reversed;
  std::int32_t width = 0, height = 0;
  float upper = 0.0f, falloff = 0.0f;
  std::int32_t round_work = 0, round_source = 0;
};

// The input buffers (pool items) and settings for this source.
HalationInput halation_input(const void* command_queue, const states::Halation& halation,
                             const std::shared_ptr<TextureHolder>& source);
BloomInput bloom_input(const void* command_queue, const states::Bloom& bloom,
                       const std::shared_ptr<TextureHolder>& source);

// The input pass `name` at w x h from a tile of the source per group: source, tile, tile_w,
// tile_h, w and h at 0 to 5, then `bind` from 6 on.
void run_light_input(const Kernel& owner, const char* name, const std::shared_ptr<TextureHolder>& source,
                     std::int32_t w, std::int32_t h, const std::function<void(CommandEncoder&, std::uint32_t)>& bind);

// Bind an input's buffers and settings from `at` on; give the next index.
std::uint32_t bind_halation_input(CommandEncoder& encoder, const HalationInput& input, std::uint32_t at);
std::uint32_t bind_bloom_input(CommandEncoder& encoder, const BloomInput& input, std::uint32_t at);

// The working-size maps from a written input, on the owner's queue with its wait flag and library.
HalationMaps render_halation_maps(const Kernel& owner, const states::Halation& halation, const HalationInput& input);
BloomMaps render_bloom_maps(const Kernel& owner, const states::Bloom& bloom, const BloomInput& input);

// The same from the source, the effect's own input pass first.
HalationMaps render_halation_maps(const Kernel& owner, const states::Halation& halation,
                                  const std::shared_ptr<TextureHolder>& source);
BloomMaps render_bloom_maps(const Kernel& owner, const states::Bloom& bloom,
                            const std::shared_ptr<TextureHolder>& source);

// What the composite lays over the source, and how it mixes.
struct LightComposite {
  const HalationMaps* halation = nullptr;  // with the settings of state.halation_options
  const BloomMaps* bloom = nullptr;        // with the settings of state.bloom_options (added light)
  bool layer_mask_view = false;            // the halation layer's own mask view
  bool halation_mask_view = false;         // the mixer's
  bool bloom_mask_view = false;            // the mixer's
  std::function<void(CommandEncoder&, std::uint32_t)> bind_overscan_mask;
};

void composite_light(const Kernel& owner, const State& state, const LightComposite& composite,
                     const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination);

// The composite of an effect kernel alone, with the visible-frame mask the kernel holds (its
// OverscanMask).
template <class K>
void composite_alone(K& kernel, const State& state, LightComposite composite,
                     const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination) {
  composite.bind_overscan_mask = [&kernel](CommandEncoder& encoder, std::uint32_t index) {
    kernel.bind_overscan_mask(encoder, index, kernel.get_command_queue());
  };
  composite_light(kernel, state, composite, source, destination);
}

}  // namespace lumidrex
