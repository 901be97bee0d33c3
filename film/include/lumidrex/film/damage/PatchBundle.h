#pragma once
// The images of one film-damage type, filed by size class (pixel area), every class evened
// out to the same count and shuffled once. Read-only after construction.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lumidrex/film/ImageSet.h"
#include "lumidrex/state/PatchState.h"

namespace lumidrex {
namespace states {

// One image of a bundle: the encoded file and what decoding it gives.
struct PatchImage {
  std::uint64_t patch_id = 0;  // id hash of the bundle's type record
  std::vector<std::uint8_t> bytes;
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t channels = 0;  // 4: images are read as RGBA
  std::int32_t image_kind = 0;
};

}  // namespace states

namespace impl {
struct PatchBundleImpl;
}

class PatchBundle {
 public:
  using Image = std::shared_ptr<const states::PatchImage>;
  static constexpr std::uint64_t kDefaultMaxPerSize = 512;

  // Files every readable image of images under its pixel area (an unreadable one is logged
  // "PatchControllerImpl error: %s" and left out), keeps at most max_per_size per class,
  // lowered to the largest class's count, repeats the images of smaller classes in set order
  // up to that count, then shuffles each class with a freshly seeded engine. Never fails.
  PatchBundle(const states::PatchState& state, const ImageSet& images, std::int32_t image_kind,
              std::vector<std::int32_t> types, std::uint64_t max_per_size = kDefaultMaxPerSize);

  const states::PatchState& get_state() const;
  std::vector<std::int32_t> get_types() const;
  // Pixel areas of the classes, ascending.
  std::vector<std::uint64_t> get_sizes() const;
  // Images in the class of area; 0 when there is no such class.
  std::uint64_t get_count(std::uint64_t area) const;
  // The image at index modulo the class's count; an empty pointer when the class is missing or empty.
  const Image& get_image(std::uint64_t area, std::uint64_t index) const;
  // The per-class count that construction settled on.
  std::uint64_t get_max_per_size() const;

 private:
  std::shared_ptr<impl::PatchBundleImpl> impl_;
};

}  // namespace lumidrex
