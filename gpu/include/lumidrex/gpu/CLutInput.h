#pragma once
// LUTs whose texture comes from outside data: a square LUT image, or raw 3D LUT entries.
// Both load 32-bit float RGBA textures.

#include <cstdint>
#include <memory>
#include <vector>

#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/TextureInput.h"

namespace lumidrex {

// A square 2D LUT image. After each successful load the size is L*L with L the rounded cube root
// of the texture width (512 wide: 64); a failed load keeps the previous size.
class CLutSquareInput : public CLut, public TextureInput {
 public:
  explicit CLutSquareInput(const void* command_queue);

  std::shared_ptr<TextureHolder>& get_texture() override { return TextureInput::get_texture(); }
  const std::shared_ptr<TextureHolder>& get_texture() const override {
    return TextureInput::get_texture();
  }
  std::uint64_t get_lut_size() const override { return size_; }
  Type get_lut_type() const override { return Type::lut_2d; }

  using TextureInput::load_from_data;
  Error load_from_image(const std::uint8_t* bytes, std::size_t length) override;
  Error load_from_image(const std::vector<std::uint8_t>& bytes) override;
  Error load_from_data(const void* pixels, std::uint64_t width, std::uint64_t height, std::uint64_t depth) override;
  Error load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height) override;
  Error load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height,
                       std::uint64_t depth) override;

 private:
  Error recompute(Error result);
  std::uint64_t size_ = 0;
};

// A 3D LUT given as N^3 RGBA float entries, red fastest, then green, then blue. The size is
// recorded before the load runs, so it stays even when the load fails.
class CLutCubeInput : public CLut, public TextureInput {
 public:
  explicit CLutCubeInput(const void* command_queue);

  std::shared_ptr<TextureHolder>& get_texture() override { return TextureInput::get_texture(); }
  const std::shared_ptr<TextureHolder>& get_texture() const override {
    return TextureInput::get_texture();
  }
  std::uint64_t get_lut_size() const override { return size_; }
  Type get_lut_type() const override { return Type::lut_3d; }

  Error load_lut(const float* data, std::uint64_t size) override;
  Error load_lut(const std::vector<float>& data, std::uint64_t size) override;

 private:
  std::uint64_t size_ = 0;
};

// L*L for a square LUT image of the given width, L = round(width^(1/3)) in single precision.
std::uint64_t square_lut_size(std::uint64_t width);

}  // namespace lumidrex
