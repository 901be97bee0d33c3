#pragma once
// Read-backs and small LUT fakes for the LUT tests.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex::test {

inline std::vector<float> read_back(const std::shared_ptr<TextureHolder>& texture) {
  std::vector<float> out;
  EXPECT_TRUE(texture);
  if (texture) {
    EXPECT_FALSE(texture->get_bytes(out));
  }
  return out;
}

// A LUT over any texture, reporting the size and type it is given.
class TextureLut : public CLut {
 public:
  TextureLut(std::shared_ptr<TextureHolder> texture, std::uint64_t size, Type type)
      : texture_(std::move(texture)), size_(size), type_(type) {}
  std::shared_ptr<TextureHolder>& get_texture() override { return texture_; }
  const std::shared_ptr<TextureHolder>& get_texture() const override { return texture_; }
  std::uint64_t get_lut_size() const override { return size_; }
  Type get_lut_type() const override { return type_; }

 private:
  std::shared_ptr<TextureHolder> texture_;
  std::uint64_t size_;
  Type type_;
};

inline std::shared_ptr<TextureHolder> float_texture(const void* queue, std::uint64_t w, std::uint64_t h,
                                                    std::uint64_t d, const std::vector<float>& data,
                                                    TextureDesc::Type type) {
  TextureDesc desc;
  desc.width = w;
  desc.height = h;
  desc.depth = d;
  desc.type = type;
  return TextureHolder::Make(queue, desc, data.empty() ? nullptr : data.data());
}

}  // namespace lumidrex::test
