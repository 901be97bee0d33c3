/*
 * Tests the container for several encoded images and the reader that takes a picture's size from
 * its PNG header. A set either copies its images or points into a length-prefixed block owned by
 * the caller, and the tests tell the two apart by changing the input or comparing addresses. The
 * header tests damage single bytes of a valid PNG at known offsets and expect an error value, not
 * a size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ImageTestSupport.h"
#include "lumidrex/film/ImageHeader.h"
#include "lumidrex/film/ImageSet.h"

namespace lumidrex {
namespace {

// Builds the block layout that image_set_of_block reads: a 4-byte length in the machine's byte
// order, the bytes, then zeros up to a multiple of four. Five bytes take 4 + 5 + 3 = 12.
std::vector<std::byte> block_of(const std::vector<std::vector<std::uint8_t>>& images) {
  std::vector<std::byte> block;
  for (const auto& image : images) {
    const auto length = static_cast<std::uint32_t>(image.size());
    const auto* l = reinterpret_cast<const std::byte*>(&length);
    block.insert(block.end(), l, l + 4);
    for (std::uint8_t b : image) block.push_back(std::byte{b});
    // The outer % 4 matters for lengths that are already a multiple of four: 4 - 0 would otherwise
    // add four needless bytes.
    block.resize(block.size() + (4 - image.size() % 4) % 4);
  }
  return block;
}

TEST(ImageSet, MakeImageSetCopiesEachImageInOrder) {
  std::vector<std::vector<std::uint8_t>> images = {{1, 2, 3}, {}, {4}};
  const ImageSet set = make_image_set(images);
  // Changing the input after the set is made shows that the set holds its own copy: the 1 must
  // survive.
  images[0][0] = 9;
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(std::vector<std::uint8_t>(set[0].begin(), set[0].end()), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(set[1].empty());
  EXPECT_EQ(set[2].size(), 1u);
  EXPECT_TRUE(set[3].empty());  // past the end
}

TEST(ImageSet, BlockIsReadInPlaceAndATruncatedEntryEndsIt) {
  const std::vector<std::vector<std::uint8_t>> images = {{1, 2, 3, 4, 5}, {6, 7, 8, 9}, {10}};
  std::vector<std::byte> block = block_of(images);
  ImageSet set = image_set_of_block(block.data(), block.data() + block.size());
  ASSERT_EQ(set.size(), 3u);
  for (std::size_t i = 0; i < images.size(); ++i)
    EXPECT_EQ(std::vector<std::uint8_t>(set[i].begin(), set[i].end()), images[i]);
  // The first entry takes 12 bytes and the second length 4 more, so the second image's data starts
  // at byte 16. An equal address means that nothing was copied, so the block must outlive the set.
  EXPECT_EQ(static_cast<const void*>(set[1].data()), static_cast<const void*>(block.data() + 16));
  const ImageSet moved = std::move(set);
  EXPECT_EQ(static_cast<const void*>(moved[1].data()), static_cast<const void*>(block.data() + 16));
  // The last entry claims more bytes than remain.
  const ImageSet cut = image_set_of_block(block.data(), block.data() + block.size() - 4);
  // The three entries take 12, 8 and 8 bytes. Without the last 4, the third still has its length
  // of 1 but no data, so it is dropped and the two before it remain.
  EXPECT_EQ(cut.size(), 2u);
}

TEST(ImageHeader, SizesComeFromThePngHeaderAndOtherFormatsAreRefused) {
  // cv::Mat takes rows before columns, so this is 53 wide and 37 high. Unequal sides reveal a
  // swap.
  const cv::Mat image(37, 53, CV_16UC4, cv::Scalar(1, 2, 3, 4));
  const auto png = test::encode_png(image);
  const auto size = read_image_size(png);
  ASSERT_TRUE(size) << size.error().message();
  EXPECT_EQ(size->width, 53u);
  EXPECT_EQ(size->height, 37u);
  EXPECT_EQ(size->channels, 4u);

  std::vector<std::uint8_t> bmp;
  cv::imencode(".bmp", cv::Mat(5, 9, CV_8UC3, cv::Scalar::all(0)), bmp);
  const auto bmp_size = read_image_size(bmp);
  ASSERT_FALSE(bmp_size);
  EXPECT_EQ(bmp_size.error().value(), 300);
}

TEST(ImageHeader, DamagedHeadersAreRefused) {
  const auto png = test::encode_png(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)));
  std::vector<std::vector<std::uint8_t>> broken(5, png);
  // After the 8-byte signature come 4 bytes of length and 4 of type, so the width fills bytes 16
  // to 19.
  broken[0][18] ^= 1;                 // width byte: the CRC no longer matches
  broken[1].resize(20);               // cut inside IHDR
  broken[2][12] = 'X';                // first chunk is not IHDR
  broken[3] = {1, 2, 3, 4, 5, 6, 7};  // no image at all
  broken[4].clear();
  for (std::size_t i = 0; i < broken.size(); ++i) {
    const auto size = read_image_size(broken[i]);
    ASSERT_FALSE(size) << i;
    EXPECT_EQ(size.error().value(), 300) << i;
    // rfind with position 0 can only match at the start, so this tests for the prefix.
    EXPECT_EQ(size.error().message().rfind("Lumidrex error: ", 0), 0u) << i;
  }
  // A valid CRC over an impossible bit depth.
  std::vector<std::uint8_t> depth = png;
  depth[24] = 3;
  // Recomputes the PNG checksum over bytes 12 to 28, the chunk type and its 13 data bytes. The
  // result goes to bytes 29 to 32, high byte first. With a matching checksum, only the bit depth
  // of 3 is left as a reason to refuse.
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 12; i < 29; ++i) {
    crc ^= depth[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  for (int k = 0; k < 4; ++k) depth[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
  EXPECT_FALSE(read_image_size(depth));
}

}  // namespace
}  // namespace lumidrex
