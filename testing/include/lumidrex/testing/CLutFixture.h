/*
 * Uploads float data into a texture and reads it back, so that a LUT test can compare values.
 */
#pragma once
// Read-backs and small textures for the LUT tests.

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
    // get_bytes returns something that tests true on failure. A null texture skips it, fails the
    // test and yields an empty vector.
    EXPECT_FALSE(texture->get_bytes(out));
  }
  return out;
}

inline std::shared_ptr<TextureHolder> float_texture(const void* queue, std::uint64_t w, std::uint64_t h,
                                                    std::uint64_t d, const std::vector<float>& data,
                                                    TextureDesc::Type type) {
  TextureDesc desc;
  desc.width = w;
  desc.height = h;
  desc.depth = d;
  desc.type = type;
  // Empty data is passed as a null pointer, because data() of an empty vector need not be null.
  return TextureHolder::Make(queue, desc, data.empty() ? nullptr : data.data());
}

}  // namespace lumidrex::test
