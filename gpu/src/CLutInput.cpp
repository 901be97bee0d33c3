/*
 * Loads lookup tables from encoded images or raw pixels into float32 textures and records the
 * table size beside them. The square input derives the size from the loaded texture's width, so
 * its load methods pass their result through recompute. The cube input is told the size by the
 * caller and uses it for all three dimensions.
 */
#include "lumidrex/gpu/CLutInput.h"

#include <cmath>

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

// Inverts the width = level cubed layout: 512 has cube root 8 and gives size 64. Rounding matters
// because the float power may land just below 8, which truncation would turn into 7.
std::uint64_t square_lut_size(std::uint64_t width) {
  const auto level = static_cast<std::uint32_t>(std::round(std::pow(static_cast<float>(width), 0.33333334f)));
  return static_cast<std::uint32_t>(level * level);
}

CLutSquareInput::CLutSquareInput(const void* command_queue)
    : TextureInput(command_queue, TextureDesc::PixelFormat::float32) {}

// Runs after the base load, since it reads the new texture's width. A failed load returns its
// error and leaves size_ as it was; a missing texture gives 0.
Error CLutSquareInput::recompute(Error result) {
  if (result) return result;
  const auto& texture = get_texture();
  size_ = texture ? square_lut_size(texture->get_width()) : 0;
  return result;
}

Error CLutSquareInput::load_from_image(const std::uint8_t* bytes, std::size_t length) {
  return recompute(TextureInput::load_from_image(bytes, length));
}

Error CLutSquareInput::load_from_image(const std::vector<std::uint8_t>& bytes) {
  return recompute(TextureInput::load_from_image(bytes));
}

Error CLutSquareInput::load_from_data(const void* pixels, std::uint64_t width, std::uint64_t height,
                                      std::uint64_t depth) {
  return recompute(TextureInput::load_from_data(pixels, width, height, depth));
}

Error CLutSquareInput::load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height) {
  return recompute(TextureInput::load_from_data(pixels, width, height));
}

Error CLutSquareInput::load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height,
                                      std::uint64_t depth) {
  return recompute(TextureInput::load_from_data(pixels, width, height, depth));
}

CLutCubeInput::CLutCubeInput(const void* command_queue)
    : TextureInput(command_queue, TextureDesc::PixelFormat::float32) {}

// The size serves as width, height and depth, so data must cover size cubed texels; a raw pointer
// carries no length to check against.
Error CLutCubeInput::load_lut(const float* data, std::uint64_t size) {
  size_ = size;
  return load_from_data(static_cast<const void*>(data), size, size, size);
}

Error CLutCubeInput::load_lut(const std::vector<float>& data, std::uint64_t size) {
  size_ = size;
  return load_from_data(data, size, size, size);
}

}  // namespace lumidrex
