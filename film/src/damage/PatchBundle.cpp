/*
 * Groups a damage type's images by pixel area and fills every group to the same number of images,
 * so that an index works alike for each size. The constructor does all the work: it loads the set
 * once, lowers the limit to the largest group, repeats the set until the smaller groups reach it,
 * then shuffles each group. The getters only read the result afterwards.
 */
#include "lumidrex/film/damage/PatchBundle.h"

#include <algorithm>
#include <map>
#include <random>

#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/film/ImageHeader.h"

namespace lumidrex {
namespace impl {

struct PatchBundleImpl {
  states::PatchState state;
  std::vector<std::int32_t> types;
  std::map<std::uint64_t, std::vector<PatchBundle::Image>> buckets;
  std::vector<std::uint64_t> sizes;
  std::uint64_t max_per_size = 0;

  // One pass over the set: every readable image joins its class while the class is below the limit.
  void load_images(const ImageSet& images, std::int32_t image_kind) {
    // All images of a bundle carry the same patch id, so patch_cache also needs index, byte count
    // and dimensions to tell them apart.
    const std::uint64_t patch_id = fnv1a64(state.id);
    for (const ImageSet::Image bytes : images) {
      const auto size = read_image_size(bytes);
      if (!size) {
        log_error(true, "PatchControllerImpl error: %s", size.error().message().c_str());
        continue;
      }
      // The class is the area alone: 200x100 and 100x200 images share the class 20000.
      auto& bucket = buckets[size->width * size->height];
      if (bucket.size() >= max_per_size) continue;
      auto image = std::make_shared<states::PatchImage>();
      image->patch_id = patch_id;
      image->bytes.assign(bytes.begin(), bytes.end());
      image->width = size->width;
      image->height = size->height;
      image->channels = size->channels;
      image->image_kind = image_kind;
      bucket.push_back(std::move(image));
    }
  }

  bool some_bucket_below_limit() const {
    return std::any_of(buckets.begin(), buckets.end(),
                       [this](const auto& bucket) { return bucket.second.size() < max_per_size; });
  }
};

}  // namespace impl

PatchBundle::PatchBundle(const states::PatchState& state, const ImageSet& images, std::int32_t image_kind,
                         std::vector<std::int32_t> types, std::uint64_t max_per_size)
    : impl_(std::make_shared<impl::PatchBundleImpl>()) {
  impl::PatchBundleImpl& bundle = *impl_;
  bundle.state = state;
  bundle.types = std::move(types);
  bundle.max_per_size = max_per_size;
  bundle.load_images(images, image_kind);

  std::uint64_t largest = 0;
  for (const auto& [area, bucket] : bundle.buckets) largest = std::max<std::uint64_t>(largest, bucket.size());
  // Without this the loop below could not end when no group reaches the requested limit. With a
  // limit of 10 and groups of 3 and 1, the limit becomes 3 and two more passes bring the second
  // group to 3 copies of its one image. Every pass adds to each group that is short.
  bundle.max_per_size = std::min(bundle.max_per_size, largest);
  while (bundle.some_bucket_below_limit()) bundle.load_images(images, image_kind);

  std::random_device device;
  for (auto& [area, bucket] : bundle.buckets) {
    // Seeded from the device, so the order within a group differs between bundles and runs.
    std::mt19937 engine(device());
    std::shuffle(bucket.begin(), bucket.end(), engine);
    // The map is ordered, so sizes come out ascending and without duplicates.
    bundle.sizes.push_back(area);
  }
}

const states::PatchState& PatchBundle::get_state() const { return impl_->state; }

std::vector<std::int32_t> PatchBundle::get_types() const { return impl_->types; }

std::vector<std::uint64_t> PatchBundle::get_sizes() const { return impl_->sizes; }

std::uint64_t PatchBundle::get_count(std::uint64_t area) const {
  const auto found = impl_->buckets.find(area);
  return found == impl_->buckets.end() ? 0 : found->second.size();
}

const PatchBundle::Image& PatchBundle::get_image(std::uint64_t area, std::uint64_t index) const {
  // Static, so the reference to a null image stays valid after the return.
  static const Image none;
  const auto found = impl_->buckets.find(area);
  if (found == impl_->buckets.end() || found->second.empty()) return none;
  // An index past the end wraps: with 3 images, index 7 gives image 1.
  return found->second[index % found->second.size()];
}

std::uint64_t PatchBundle::get_max_per_size() const { return impl_->max_per_size; }

}  // namespace lumidrex
