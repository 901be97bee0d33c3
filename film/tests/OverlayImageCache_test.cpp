/*
 * Tests the cache that decodes embedded overlay images into textures, one for each queue,
 * resolution class and colour space. A request finds the first item of its class, decodes it and
 * stores the texture, and later requests get the same object back. Failures are logged but not
 * stored, so they are tried again. Real legend images come from a shared instance, while a small
 * local set supplies broken, empty and duplicate items.
 */
#include "lumidrex/film/overlay/ImageCache.h"

#include <gtest/gtest.h>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using overlay::image_cache;
using overlay::image_item;
using overlay::image_key;

// 1x1 RGBA PNG: red 192, green 128, blue 64, alpha 255.
constexpr std::uint8_t kPixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x08, 0x1d, 0x63, 0x38, 0xd0, 0xe0, 0xf0, 0x1f, 0x00, 0x06, 0x04, 0x02, 0x80,
    0xc4, 0x94, 0xbb, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
constexpr std::uint8_t kNotAnImage[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};

// A set of its own: class 0 cannot be decoded, class 1 has no bytes, class 2 is one pixel.
class TestSet final : public image_cache {
 public:
  // The set's id. It appears in the log line that the failure test looks for.
  TestSet() : image_cache(7) {}
  const std::vector<image_item>& images() const override {
    // Class 2 is listed twice, and its second item cannot be decoded: a search that took the last
    // match would fail. The table is static because images returns a reference to it.
    static const std::vector<image_item> table = {{0, "broken", kNotAnImage, sizeof kNotAnImage},
                                                  {1, "empty", nullptr, 0},
                                                  {2, "pixel", kPixelPng, sizeof kPixelPng},
                                                  {2, "second pixel", kNotAnImage, sizeof kNotAnImage}};
    return table;
  }
  std::shared_ptr<TextureHolder> load(const void* command_queue, int resolution,
                                      const StreamColorSpace& space) override {
    return load_item(command_queue, resolution, space);
  }
};

std::size_t log_size() { return read_file(log_path()).value_or("").size(); }
// Text written after an earlier log_size. The log must not have been shortened in between, since
// substr throws when the start lies past the end.
std::string log_since(std::size_t at) { return read_file(log_path()).value_or("").substr(at); }

class OverlayImageCacheTest : public test::QueueFixture {};

TEST_F(OverlayImageCacheTest, DecodesEachLegendImageOncePerQueueAndClass) {
  auto& set = overlay::false_color_gradient_image::instance();
  // The instance is shared by the whole process and may already hold this image. Hence the checks
  // allow growth by at most one entry and do not ask for an exact count.
  const std::size_t before = set.size();
  const auto image = set.get(queue, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->get_width(), 3840u);
  EXPECT_EQ(image->get_height(), 2160u);
  EXPECT_EQ(image->get_desc().pixel_format, TextureDesc::PixelFormat::float32);
  // Compares pointers: the class defaults to 0, and a repeated request returns the same texture,
  // not an equal copy.
  EXPECT_EQ(set.get(queue), image);
  EXPECT_EQ(set.get(queue, 0), image);
  EXPECT_LE(set.size(), before + 1);
  // No item of the class: empty, nothing stored.
  EXPECT_FALSE(set.get(queue, 3));
  EXPECT_FALSE(set.get(queue, -1));
  EXPECT_LE(set.size(), before + 1);
}

TEST_F(OverlayImageCacheTest, FailuresAreLoggedAndTriedAgain) {
  TestSet set;
  const std::size_t at = log_size();
  EXPECT_FALSE(set.get(queue, 0));
  EXPECT_FALSE(set.get(queue, 0));
  const std::string log = log_since(at);
  const std::string line = " **** overlay cache error: 7: image buffer is not VALID. message = ";
  const auto first = log.find(line);
  // Must stop here on failure, since the search for the second line starts from this position.
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(line, first + 1), std::string::npos) << "the second request decodes again";
  // An entry stored for the failed image would turn the next request into a silent hit, with no
  // new attempt and no log line.
  EXPECT_EQ(set.size(), 0u);
  // No bytes: empty, without a log line (tests running beside this one share the log).
  const std::size_t quiet = log_size();
  EXPECT_FALSE(set.get(queue, 1));
  EXPECT_EQ(log_since(quiet).find("overlay cache"), std::string::npos) << log_since(quiet);
}

TEST_F(OverlayImageCacheTest, TheFirstItemOfTheClassIsDecodedUnderAnExactKey) {
  TestSet set;
  const auto pixel = set.get(queue, 2);
  ASSERT_TRUE(pixel);
  // The 8-bit values are divided by 256, not 255: 192 becomes 0.75 exactly, and full alpha 255
  // becomes 0.99609375, just short of 1.
  EXPECT_EQ(test::pixels_of(pixel), (std::vector<float>{0.75f, 0.5f, 0.25f, 255.0f / 256}));
  // Another colour-space type is another entry.
  StreamColorSpace camera;
  camera.type = QVRT_Camera;
  // Calls load directly, because the requests through get above pass no colour space.
  const auto other = set.load(queue, 2, camera);
  ASSERT_TRUE(other);
  EXPECT_NE(other, pixel);
  EXPECT_EQ(set.size(), 2u);
  // The second entry must not replace the first.
  EXPECT_EQ(set.get(queue, 2), pixel);
  // Keys whose parts add up to the same number stay apart.
  const void* q = queue;
  // Each rival trades one part against another: 2 + 2 equals 3 + 1, and an address one higher
  // makes up for a 2 in place of the 3. A key reduced to a sum would return the wrong texture;
  // comparing part by part does not.
  const image_key key{q, 3, 1, 0};
  for (const image_key& other_key : {image_key{q, 2, 2, 0}, image_key{q, 3, 1001, -1},
                                     image_key{static_cast<const char*>(q) + 1, 2, 1, 0}})
    EXPECT_FALSE(key == other_key);
}

}  // namespace
}  // namespace lumidrex
