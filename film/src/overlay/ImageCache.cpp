/*
 * Serves two embedded false-colour images as textures, decoding them on demand and caching the
 * result. A get() call ends in load(), which both sets forward to load_item(); that finds the
 * table row for the resolution, then looks up the texture under command queue, set id, resolution
 * and colour space type. Both sets are process-wide singletons with a set id and table of their
 * own.
 */
#include "lumidrex/film/overlay/ImageCache.h"

#include <algorithm>
#include <utility>

#include "../EmbeddedPack.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"

// One image each; the three resolution items of a set point at it.
LUMIDREX_EMBED_IMAGE_PACK(falsecolor_gradient)
LUMIDREX_EMBED_IMAGE_PACK(falsecolor_scale)

namespace lumidrex::overlay {
namespace {

// Builds three rows over the one image in the pack: stem "falsecolor_scale" gives
// "falsecolor_scale_1k", "_4k" and "_8k" for resolutions 0, 1 and 2. The rows hold a pointer and a
// size, so the packed bytes must outlive the table.
std::vector<image_item> items_of(const ImageSet& pack, const std::string& stem) {
  const ImageSet::Image image = pack[0];
  std::vector<image_item> items;
  for (const auto& [resolution, suffix] : {std::pair{0, "_1k"}, {1, "_4k"}, {2, "_8k"}})
    items.push_back({resolution, stem + suffix, image.data(), image.size()});
  return items;
}

}  // namespace

// The limits belong to the lower step: 1024 gives 0, 1025 and 4096 give 1, 4097 gives 2.
int overlay_resolution(std::uint64_t width) { return width > 4096 ? 2 : width > 1024 ? 1 : 0; }

// The texture must not be null.
int overlay_resolution(const std::shared_ptr<TextureHolder>& texture) {
  return overlay_resolution(texture->get_width());
}

// Folds the key's four fields into one running hash, so the order of the mixes matters to the
// value. A field that tells keys apart but is left out here would only cause more collisions,
// while mixing in something equality ignores would break lookups.
std::size_t image_key_hash::operator()(const image_key& key) const noexcept {
  std::uint64_t hash = fnv1a64_mix(fnv1a64({}), reinterpret_cast<std::uintptr_t>(key.command_queue));
  hash = fnv1a64_mix(hash, key.set_id);
  hash = fnv1a64_mix(hash, std::uint32_t(key.resolution));
  hash = fnv1a64_mix(hash, std::uint32_t(key.space_type));
  return static_cast<std::size_t>(hash);
}

image_cache::image_cache(std::uint64_t set_id) : set_id_(set_id) {}

image_cache::~image_cache() = default;

std::shared_ptr<TextureHolder> image_cache::get(const void* command_queue) { return get(command_queue, 0); }

std::shared_ptr<TextureHolder> image_cache::get(const void* command_queue, int resolution) {
  return load(command_queue, resolution, StreamColorSpace{});
}

// Returns null when the table has no row for the resolution or the image cannot be decoded. The
// colour space takes part through its type in the key; the decoding itself does not use it, and
// spaces of the same type share an entry.
std::shared_ptr<TextureHolder> image_cache::load_item(const void* command_queue, int resolution,
                                                      const StreamColorSpace& space) {
  const auto& table = images();
  const auto item =
      std::find_if(table.begin(), table.end(), [&](const image_item& i) { return i.resolution == resolution; });
  if (item == table.end()) return nullptr;
  const image_key key{command_queue, set_id_, resolution, static_cast<std::int32_t>(space.type)};
  const auto input = entries_.find_or_make(key, command_queue, [&]() -> std::shared_ptr<TextureInput> {
    // The maker reports failure by returning null, which the last line of load_item() passes on to
    // the caller as a null texture.
    if (!item->data || item->size == 0) return nullptr;
    auto decoded = std::make_shared<TextureInput>(command_queue);
    const Error error = decoded->load_from_image(item->data, item->size);
    if (!error) return decoded;
    log_error(true, " **** overlay cache error: %i: image buffer is not VALID. message = %s",
              static_cast<int>(set_id_), error.message().c_str());
    return nullptr;
  });
  return input ? input->get_texture() : nullptr;
}

false_color_gradient_image::false_color_gradient_image() : image_cache(3) {}

false_color_gradient_image& false_color_gradient_image::instance() {
  static false_color_gradient_image set;
  return set;
}

// The table is a function-local static, so it is built on the first call and the reference stays
// valid for later ones.
const std::vector<image_item>& false_color_gradient_image::images() const {
  static const std::vector<image_item> table = items_of(pack_set_falsecolor_gradient(), "falsecolor_gradient");
  return table;
}

std::shared_ptr<TextureHolder> false_color_gradient_image::load(const void* command_queue, int resolution,
                                                                const StreamColorSpace& space) {
  return load_item(command_queue, resolution, space);
}

false_color_scale_image::false_color_scale_image() : image_cache(2) {}

false_color_scale_image& false_color_scale_image::instance() {
  static false_color_scale_image set;
  return set;
}

const std::vector<image_item>& false_color_scale_image::images() const {
  static const std::vector<image_item> table = items_of(pack_set_falsecolor_scale(), "falsecolor_scale");
  return table;
}

std::shared_ptr<TextureHolder> false_color_scale_image::load(const void* command_queue, int resolution,
                                                             const StreamColorSpace& space) {
  return load_item(command_queue, resolution, space);
}

}  // namespace lumidrex::overlay
