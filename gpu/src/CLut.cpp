#include "lumidrex/gpu/CLut.h"

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

std::uint64_t CLut::get_channels() const {
  const auto& texture = get_texture();
  return texture ? texture->get_channels() : 0;
}

}  // namespace lumidrex
