/*
 * Draws the enabled damage types over the frame, one PatchKernel after another. The first reads
 * the source and later ones read the destination, so the layers build up. When nothing is drawn,
 * the inherited pass copies the source across.
 */
#include "lumidrex/film/effects/FilmDamage.h"

#include "lumidrex/core/Hash.h"
#include "lumidrex/film/damage/PatchKernel.h"
#include "lumidrex/film/damage/PatchRepository.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_lumidrex_pass";
}

FilmDamageKernel::FilmDamageKernel(const void* command_queue, const State& state,
                                   const std::shared_ptr<TextureHolder>& source,
                                   const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                   const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path) {
  // The copy of equal sizes reads its own texel; textures of different sizes are never one.
  set_reads_own_texel_only(true);
}

FilmDamageKernel::~FilmDamageKernel() = default;

void FilmDamageKernel::process() {
  const states::FilmDamage& damage = state_.film_damage;
  const auto source = get_source();
  const auto destination = get_destination();
  if (!damage.enabled || !source || !destination) return StateKernel::process();

  PatchKernel::Options options;
  options.amount_jitter = damage.amount_jitter;
  options.freeze = damage.freeze;
  options.damage_mask = overscan_mask_.get();
  if (!options.damage_mask) {
    // No mask: a 1x1 texture of the source's kind for this call.
    TextureDesc desc = source->get_desc();
    desc.width = 1;
    desc.height = 1;
    // The texture only fills the mask argument and is shared by the kernels of this call.
    options.damage_mask = TexturePool::shared().texture(get_command_queue(), desc, true);
  }
  const float opacity = remap_parameter(damage.opacity);
  const float chromaticity = remap_parameter(damage.chromaticity);
  const float amount = remap_parameter(damage.total_amount);

  const PatchRepository& repository = patch_repository();
  std::shared_ptr<TextureHolder> current = source;
  bool drawn = false;
  // The loop variable is a copy, so the scaling below leaves the stored state alone.
  for (states::PatchState type : damage.damage_types_locked()) {
    if (!type.enabled) continue;
    // Bundles are found by the hash of the type's id; a type without a bundle is skipped.
    const auto& bundle = find_by_id(repository, fnv1a64(type.id));
    if (!bundle) continue;
    // The overall sliders multiply each type's own values: a type at 0.8 under an overall opacity
    // of 0.5 is drawn at 0.4.
    type.opacity.value *= opacity;
    type.chromaticity.value *= chromaticity;
    type.amount.value *= amount;
    PatchKernel kernel(get_command_queue(), type, bundle, options, current, destination, get_wait_completed(),
                       get_library_path());
    kernel.set_mask(get_mask());
    kernel.set_in_place_boxes(in_place_boxes_);
    kernel.process();
    current = destination;
    drawn = true;
  }
  // Without this copy the destination would stay unwritten when all types are disabled or have no
  // bundle.
  if (!drawn) StateKernel::process();
}

}  // namespace lumidrex
