#pragma once
// A colour look-up table held as a texture, with its size and layout.

#include <cstdint>
#include <memory>

#include "lumidrex/gpu/TextureDesc.h"

namespace lumidrex {

struct TextureHolder;

class CLut {
 public:
  // Texture layouts:
  //  lut_1d: N texels, texel i maps i/(N-1) per channel.
  //  lut_2d: square image of L^3 x L^3 texels, L x L tiles of L^2 x L^2; tile (tx, ty) holds blue
  //          level tx + L*ty, x and y inside the tile the red and green levels.
  //  lut_3d: N x N x N, red along the width, green along the height, blue along the depth.
  //  hald:   L^3 x L^3 image of N = L^2 levels; entry r + N*g + N^2*b at (index mod L^3, index div L^3).
  enum class Type : std::uint32_t { lut_1d = 0, lut_2d = 1, lut_3d = 2, hald = 3 };

  struct Options {
    std::uint64_t size = 0;
    TextureDesc::PixelFormat pixel_format = TextureDesc::PixelFormat::float32;
  };

  virtual std::shared_ptr<TextureHolder>& get_texture() = 0;
  virtual const std::shared_ptr<TextureHolder>& get_texture() const = 0;
  // Levels per axis.
  virtual std::uint64_t get_lut_size() const = 0;
  virtual Type get_lut_type() const = 0;
  // Channels of the texture; 0 without a texture.
  virtual std::uint64_t get_channels() const;
  virtual ~CLut() = default;
};

// A LUT over a texture made elsewhere, reporting the size and layout it is given.
class TextureLut final : public CLut {
 public:
  TextureLut(std::shared_ptr<TextureHolder> texture, std::uint64_t size, Type type);
  std::shared_ptr<TextureHolder>& get_texture() override { return texture_; }
  const std::shared_ptr<TextureHolder>& get_texture() const override { return texture_; }
  std::uint64_t get_lut_size() const override { return size_; }
  Type get_lut_type() const override { return type_; }

 private:
  std::shared_ptr<TextureHolder> texture_;
  std::uint64_t size_;
  Type type_;
};

}  // namespace lumidrex
