/*
 * Checks how a PatchBundle sorts encoded images into classes keyed by pixel area, repeats images
 * until the classes are equally long, and shuffles each class. The tests build PNGs in memory,
 * pack them with make_image_set and read the bundle back through get_count and get_image.
 * Positions are random, so contents are compared by histogram, which ignores order. Images that
 * cannot be read are checked through the log file, as a difference between counts taken before and
 * after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "ImageTestSupport.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/film/damage/PatchBundle.h"

namespace lumidrex {
namespace {

// A PNG of the size whose first pixels spell out tag, so that every image is distinct.
std::vector<std::uint8_t> tagged_png(int width, int height, int tag) {
  cv::Mat image(height, width, CV_8UC3, cv::Scalar::all(0));
  // The low byte of tag goes into the first channel and the next byte into the second, so tags
  // stay distinct up to 65535: 1009 gives (241, 3, 1).
  image.at<cv::Vec3b>(0, 0) = cv::Vec3b(tag & 0xff, (tag >> 8) & 0xff, 1);
  return test::encode_png(image);
}

states::PatchState record(const char* id) {
  states::PatchState state;
  state.id = id;
  state.name = id;
  return state;
}

// Images of a class by their bytes, with how often each appears.
std::map<std::vector<std::uint8_t>, int> histogram(const PatchBundle& bundle, std::uint64_t area) {
  std::map<std::vector<std::uint8_t>, int> out;
  // Keyed by bytes, not by pointer, so repeats held as separate objects fall under one key. An
  // area without a class counts 0 and gives an empty map.
  for (std::uint64_t i = 0; i < bundle.get_count(area); ++i) ++out[bundle.get_image(area, i)->bytes];
  return out;
}

TEST(PatchBundle, SmallerClassesRepeatTheirImagesUpToTheLargest) {
  // Three images of area 256 set the common length; the single one of area 1024, at index 2 of the
  // set, has to appear three times.
  const ImageSet set = make_image_set({tagged_png(16, 16, 1), tagged_png(16, 16, 2), tagged_png(32, 32, 3),
                                       tagged_png(16, 16, 4)});
  const PatchBundle bundle(record("dust"), set, 7, {0, 1});
  EXPECT_EQ(bundle.get_sizes(), (std::vector<std::uint64_t>{256, 1024}));
  EXPECT_EQ(bundle.get_count(256), 3u);
  EXPECT_EQ(bundle.get_count(1024), 3u);
  EXPECT_EQ(bundle.get_max_per_size(), 3u);
  const auto big = histogram(bundle, 1024);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big.begin()->first, std::vector<std::uint8_t>(set[2].begin(), set[2].end()));
  EXPECT_EQ(big.begin()->second, 3);
  // Repeats are separate image objects.
  EXPECT_NE(bundle.get_image(1024, 0).get(), bundle.get_image(1024, 1).get());
  const auto& image = *bundle.get_image(256, 0);
  EXPECT_EQ(image.patch_id, fnv1a64("dust"));
  EXPECT_EQ(image.width, 16u);
  EXPECT_EQ(image.height, 16u);
  // The matrix behind the PNG has three channels, yet the image is expected to report four.
  EXPECT_EQ(image.channels, 4u);
  EXPECT_EQ(image.image_kind, 7);
  EXPECT_EQ(bundle.get_state().id, "dust");
  EXPECT_EQ(bundle.get_types(), (std::vector<std::int32_t>{0, 1}));
}

TEST(PatchBundle, ClassesStopAtTheLimitAndFillUpInSetOrder) {
  std::vector<std::vector<std::uint8_t>> images;
  for (int i = 0; i < 600; ++i) images.push_back(tagged_png(8, 8, i));
  for (int i = 0; i < 10; ++i) images.push_back(tagged_png(4, 4, 1000 + i));
  const ImageSet set = make_image_set(images);
  const PatchBundle bundle(record("hairs"), set, 0, {});
  EXPECT_EQ(bundle.get_count(64), 512u);
  EXPECT_EQ(bundle.get_count(16), 512u);
  // The large class keeps the first 512 images of the set, each once.
  const auto large = histogram(bundle, 64);
  ASSERT_EQ(large.size(), 512u);
  // With 512 entries and 512 distinct keys, finding each of the first 512 images leaves no room
  // for images 512 to 599.
  for (int i = 0; i < 512; ++i) EXPECT_EQ(large.count(images[i]), 1u) << i;
  // 512 = 10 x 51 + 2: the first two small images once more than the others.
  const auto small = histogram(bundle, 16);
  ASSERT_EQ(small.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(small.at(images[600 + i]), i < 2 ? 52 : 51) << i;
}

TEST(PatchBundle, LookupsOfMissingClassesAndWrappingIndices) {
  const ImageSet set = make_image_set({tagged_png(8, 8, 1), tagged_png(8, 8, 2), tagged_png(8, 8, 3)});
  const PatchBundle bundle(record("scratches"), set, 0, {0});
  EXPECT_EQ(bundle.get_count(65), 0u);
  EXPECT_EQ(bundle.get_image(65, 0), nullptr);
  EXPECT_EQ(bundle.get_image(64, 3 + 2).get(), bundle.get_image(64, 2).get());
  // 2^64 - 1 is a multiple of 3, so the largest index wraps to image 0.
  EXPECT_EQ(bundle.get_image(64, ~std::uint64_t{0}).get(), bundle.get_image(64, ~std::uint64_t{0} % 3).get());
}

TEST(PatchBundle, EachBundleShufflesItsClassesAnew) {
  std::vector<std::vector<std::uint8_t>> images;
  for (int i = 0; i < 200; ++i) images.push_back(tagged_png(8, 8, i));
  const ImageSet set = make_image_set(images);
  const PatchBundle first(record("dust"), set, 0, {});
  const PatchBundle second(record("dust"), set, 0, {});
  // One class of 200 images stays below the limit of 512 and needs no repeats, so both bundles
  // hold the same images and only their order can differ.
  EXPECT_EQ(histogram(first, 64), histogram(second, 64));
  std::vector<std::vector<std::uint8_t>> order1, order2;
  for (std::uint64_t i = 0; i < 200; ++i) {
    order1.push_back(first.get_image(64, i)->bytes);
    order2.push_back(second.get_image(64, i)->bytes);
  }
  EXPECT_NE(order1, order2);  // equal with probability 1 / 200!
  EXPECT_NE(order1, images);
}

// Sees only what has reached the file, so the errors must be written out before the bundle's
// constructor returns. A log that cannot be opened reads as empty and counts 0.
std::size_t count_in_log(const std::string& text) {
  std::ifstream in(log_path(), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t count = 0;
  for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

TEST(PatchBundle, UnreadableImagesAreLoggedAndLeftOut) {
  const std::string line = "ERROR : PatchControllerImpl error: Lumidrex error: PNG IHDR chunk damaged";
  auto damaged = tagged_png(8, 8, 1);
  // Byte 20 is the top byte of the height in the IHDR chunk: 8 bytes of signature, 8 of chunk
  // length and type and 4 of width precede it. The height 8 becomes 0x40000008 and the chunk's
  // checksum no longer matches.
  damaged[20] ^= 0x40;
  const std::size_t before = count_in_log(line);
  const PatchBundle bundle(record("dust"), make_image_set({damaged, damaged, damaged}), 0, {});
  EXPECT_EQ(count_in_log(line), before + 3);
  EXPECT_TRUE(bundle.get_sizes().empty());
  EXPECT_EQ(bundle.get_image(64, 0), nullptr);
  EXPECT_EQ(bundle.get_max_per_size(), 0u);

  // A damaged image costs one more log line but does not keep the readable one beside it from
  // forming its class.
  const PatchBundle mixed(record("dust"), make_image_set({damaged, tagged_png(8, 8, 2)}), 0, {});
  EXPECT_EQ(mixed.get_count(64), 1u);
  EXPECT_EQ(count_in_log(line), before + 4);
}

}  // namespace
}  // namespace lumidrex
