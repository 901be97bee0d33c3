/*
 * Reads a table's channel count from its texture, zero without one, and wraps textures under a
 * caller-given size and type.
 */
#include "lumidrex/gpu/CLut.h"

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

std::uint64_t CLut::get_channels() const {
  const auto& texture = get_texture();
  return texture ? texture->get_channels() : 0;
}

TextureLut::TextureLut(std::shared_ptr<TextureHolder> texture, std::uint64_t size, Type type)
    : texture_(std::move(texture)), size_(size), type_(type) {}

}  // namespace lumidrex
