#pragma once
// An ordered, read-only list of encoded images (complete PNG files), addressed by position.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumidrex {

class ImageSet {
 public:
  using Image = std::span<const std::uint8_t>;

  ImageSet() = default;
  // Moving keeps every image where it is; copies are not made.
  ImageSet(ImageSet&&) noexcept = default;
  ImageSet& operator=(ImageSet&&) noexcept = default;
  ImageSet(const ImageSet&) = delete;
  ImageSet& operator=(const ImageSet&) = delete;

  std::size_t size() const { return images_.size(); }
  bool empty() const { return images_.empty(); }
  // The bytes of the image at index; empty at or past the end.
  Image operator[](std::size_t index) const { return index < images_.size() ? images_[index] : Image{}; }
  auto begin() const { return images_.begin(); }
  auto end() const { return images_.end(); }

 private:
  friend ImageSet make_image_set(const std::vector<std::vector<std::uint8_t>>& images);
  friend ImageSet image_set_of_block(const std::byte* begin, const std::byte* end);

  std::vector<std::vector<std::uint8_t>> owned_;
  std::vector<Image> images_;
};

// A set holding a copy of each vector, in list order.
ImageSet make_image_set(const std::vector<std::vector<std::uint8_t>>& images);

// A set over a block of images laid out one after another as an unsigned 32-bit little-endian
// length, the bytes and zero padding to a multiple of 4. The block is not copied and must
// outlive the set. A length that runs past the end ends the set there.
ImageSet image_set_of_block(const std::byte* begin, const std::byte* end);

}  // namespace lumidrex
