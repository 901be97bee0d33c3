// Crop, flip and quarter turns against OpenCV's ROI, flip and rotate on float images.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <random>

#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using PF = TextureDesc::PixelFormat;

// A float RGBA image of distinct random values.
cv::Mat random_image(int width, int height, unsigned seed) {
  // cv::Mat takes rows before columns, so the height goes first. The seed is fixed by the caller,
  // which makes a failing pixel repeatable.
  cv::Mat m(height, width, CV_32FC4);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-2.0f, 2.0f);
  // Braces evaluate the four draws from left to right, so a seed gives one fixed channel order.
  for (auto it = m.begin<cv::Vec4f>(); it != m.end<cv::Vec4f>(); ++it) *it = {d(rng), d(rng), d(rng), d(rng)};
  return m;
}

// Just the pointer and the size reach the holder, not the row step, so the matrix must be
// continuous CV_32FC4. A region of interest has to be cloned before it is passed here.
std::shared_ptr<TextureHolder> upload(const void* queue, const cv::Mat& m) {
  TextureDesc d;
  d.width = static_cast<std::uint64_t>(m.cols);
  d.height = static_cast<std::uint64_t>(m.rows);
  return TextureHolder::Make(queue, d, m.data);
}

// Meant for float textures, as the matrix is CV_32FC4; half floats are converted first, as the
// last test does. get_bytes returns an error that tests false on success, and a function with a
// return value cannot use ASSERT.
cv::Mat download(const std::shared_ptr<TextureHolder>& t) {
  cv::Mat m(static_cast<int>(t->get_height()), static_cast<int>(t->get_width()), CV_32FC4);
  EXPECT_FALSE(t->get_bytes(m.data, m.total() * m.elemSize()));
  return m;
}

// Exact equality of two float images, sizes first.
::testing::AssertionResult same(const cv::Mat& expected, const cv::Mat& actual) {
  // Sizes come first because the loops below index both matrices with the bounds of the expected
  // one.
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "size " << actual.cols << "x" << actual.rows << ", expected "
                                         << expected.cols << "x" << expected.rows;
  // One channel per column makes x / 4 the pixel and x % 4 the channel: column 9 is channel 1 of
  // pixel 2. The row count stays, so this also works on a region of interest.
  cv::Mat a = expected.reshape(1), b = actual.reshape(1);
  for (int y = 0; y < a.rows; ++y)
    for (int x = 0; x < a.cols; ++x)
      if (a.at<float>(y, x) != b.at<float>(y, x))
        return ::testing::AssertionFailure() << "pixel (" << x / 4 << ", " << y << ") channel " << x % 4 << ": "
                                             << b.at<float>(y, x) << " instead of " << a.at<float>(y, x);
  return ::testing::AssertionSuccess();
}

// Switches default_wait_until_completed on around each test, because the transforms are called
// without a wait flag and their results are read back at once.
class TextureTransforms : public test::QueueFixture {
 protected:
  void SetUp() override {
    test::QueueFixture::SetUp();
    // Save the old value before it is overwritten, or TearDown would restore true.
    wait = default_wait_until_completed;
    default_wait_until_completed = true;
  }
  void TearDown() override {
    default_wait_until_completed = wait;
    test::QueueFixture::TearDown();
  }
  bool wait = false;
};

TEST_F(TextureTransforms, CropEqualsTheRegionOfInterest) {
  struct Case {
    int w, h;
    float l, r, t, b;
    cv::Rect roi;
  };
  // Margins are fractions floored to whole pixels one by one, and the size is what remains. In the
  // third row that is 37 - 18 - 0 = 19 columns and 23 - 6 - 13 = 4 rows; flooring the remaining
  // half of 37 would give 18 instead.
  const std::vector<Case> cases = {
      {1920, 1080, 0.1f, 0.1f, 0.0f, 0.25f, {192, 0, 1536, 810}},
      {37, 23, 0.0f, 0.0f, 0.0f, 0.0f, {0, 0, 37, 23}},
      {37, 23, 0.5f, 0.0f, 0.3f, 0.6f, {18, 6, 19, 4}},  // floor(18.5), floor(6.9), floor(13.8)
      {37, 23, 0.97f, 0.0f, 0.0f, 0.95f, {35, 0, 2, 2}},
  };
  for (const auto& c : cases) {
    const cv::Mat image = random_image(c.w, c.h, static_cast<unsigned>(c.w * 31 + c.h));
    const auto source = upload(queue, image);
    const auto cropped = TextureHolder::Crop(source, c.l, c.r, c.t, c.b);
    // An empty crop is a null pointer, so stop here before it is dereferenced.
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->get_pixel_format(), PF::float32);
    EXPECT_EQ(cropped->get_type(), TextureDesc::Type::texture2d);
    EXPECT_TRUE(same(image(c.roi), download(cropped))) << c.w << "x" << c.h << " " << c.l << " " << c.t;
  }
}

TEST_F(TextureTransforms, CropThatLeavesNothingIsEmptyAndRunsNoKernel) {
  const auto source = upload(queue, random_image(20, 10, 3));
  // Margins of 10 and 10 use up the 20 columns, and 6 and 4 use up the 10 rows.
  EXPECT_FALSE(TextureHolder::Crop(source, 0.5f, 0.5f, 0.0f, 0.0f));
  EXPECT_FALSE(TextureHolder::Crop(source, 0.0f, 0.0f, 0.6f, 0.4f));
  // Margins adding up to more than the image are refused, not turned into a huge size.
  EXPECT_FALSE(TextureHolder::Crop(source, 0.7f, 0.6f, 0.0f, 0.0f));
  EXPECT_FALSE(TextureHolder::Crop(source, 0.0f, 0.0f, 3.0f, 0.0f));
  // 1e30f times 20 fits no integer type, and converting such a float is undefined in C++, so the
  // range has to be tested on the float.
  EXPECT_FALSE(TextureHolder::Crop(source, 1e30f, 0.0f, 0.0f, 0.0f));
  // NaN makes ordered comparisons false, so a test like "margin > limit" would let it through.
  EXPECT_FALSE(TextureHolder::Crop(source, std::nanf(""), 0.0f, 0.0f, 0.0f));
}

// The crops above stay inside the image, so the kernel is run directly here with a region that
// hangs over the right and bottom edges.
TEST_F(TextureTransforms, CropReadsPastTheEdgeGiveEdgePixels) {
  const cv::Mat image = random_image(6, 5, 4);
  const auto source = upload(queue, image);
  const auto destination = upload(queue, cv::Mat(3, 3, CV_32FC4, cv::Scalar::all(0)));
  Function crop(queue, "kernel_crop", true);
  crop.execute([&](CommandEncoder& e) {
    e.set(source, 0);
    e.set(destination, 1);
    // Slots 2 and 3 hold the left and top offset of the region, here column 4 and row 3.
    e.set(std::int32_t{4}, 2);
    e.set(std::int32_t{3}, 3);
    return CommandEncoder::Size{3, 3, 1};
  });
  // Rows 3, 4, 5 clamp to 3, 4, 4 in a height of 5, and columns 4, 5, 6 clamp to 4, 5, 5 in a
  // width of 6.
  cv::Mat expected(3, 3, CV_32FC4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) expected.at<cv::Vec4f>(y, x) = image.at<cv::Vec4f>(std::min(y + 3, 4), std::min(x + 4, 5));
  EXPECT_TRUE(same(expected, download(destination)));
}

TEST_F(TextureTransforms, FlipEqualsOpenCVFlip) {
  // An odd width has a middle column that maps to itself and an even height has no such row, so
  // both cases are covered.
  const cv::Mat image = random_image(33, 18, 5);
  const auto source = upload(queue, image);
  // OpenCV flip codes: 1 around the vertical axis, 0 around the horizontal, -1 both.
  const std::vector<std::pair<FlipMode, int>> cases = {
      {FlipMode::horizontal, 1}, {FlipMode::vertical, 0}, {FlipMode::both, -1}};
  for (const auto& [mode, code] : cases) {
    cv::Mat expected;
    cv::flip(image, expected, code);
    EXPECT_TRUE(same(expected, download(TextureHolder::Flip(source, mode)))) << static_cast<int>(mode);
  }
  EXPECT_TRUE(same(image, download(TextureHolder::Flip(source, FlipMode::none))));
  // Flipping both axes sends (x, y) to (32 - x, 17 - y), which is a half turn.
  cv::Mat half_turn;
  cv::rotate(image, half_turn, cv::ROTATE_180);
  EXPECT_TRUE(same(half_turn, download(TextureHolder::Flip(source, FlipMode::both))));
}

TEST_F(TextureTransforms, Rotate90EqualsOpenCVRotate) {
  const cv::Mat image = random_image(1920, 1080, 6);
  const auto source = upload(queue, image);
  cv::Mat ccw, cw;
  cv::rotate(image, ccw, cv::ROTATE_90_COUNTERCLOCKWISE);
  cv::rotate(image, cw, cv::ROTATE_90_CLOCKWISE);
  // Counter-clockwise, pixel (x, y) lands at (y, 1919 - x), so the top right corner becomes the
  // top left and the sizes swap.
  const auto left = TextureHolder::Rotate90(source, Rotate90Mode::counter_clockwise);
  EXPECT_EQ(left->get_width(), 1080u);
  EXPECT_EQ(left->get_height(), 1920u);
  EXPECT_TRUE(same(ccw, download(left)));
  EXPECT_TRUE(same(cw, download(TextureHolder::Rotate90(source, Rotate90Mode::clockwise))));
  // Turning the result back must restore the image exactly, since quarter turns move pixels
  // without resampling.
  EXPECT_TRUE(same(image, download(TextureHolder::Rotate90(left, Rotate90Mode::clockwise))));
  const auto kept = TextureHolder::Rotate90(source, Rotate90Mode::none);
  EXPECT_EQ(kept->get_width(), 1920u);
  EXPECT_TRUE(same(image, download(kept)));
}

TEST_F(TextureTransforms, DestinationTakesTheRequestedPixelFormat) {
  // Values that half floats hold exactly survive the change of format.
  cv::Mat image(4, 6, CV_32FC4);
  // Values run from -8 to 15.75 in steps of 0.25. A half has 11 significant bits, so between 8 and
  // 16 its step is 1/128 and quarters are exact.
  for (int i = 0; i < 24 * 4; ++i) image.ptr<float>()[i] = static_cast<float>(i) * 0.25f - 8.0f;
  const auto source = upload(queue, image);
  const auto checks = {TextureHolder::Crop(source, 0.0f, 0.5f, 0.25f, 0.0f, PF::half_float),
                       TextureHolder::Flip(source, FlipMode::horizontal, PF::half_float),
                       TextureHolder::Rotate90(source, Rotate90Mode::clockwise, PF::half_float)};
  cv::Mat flipped, turned;
  cv::flip(image, flipped, 1);
  cv::rotate(image, turned, cv::ROTATE_90_CLOCKWISE);
  // The order must match checks, as one index walks both. The crop drops 3 of 6 columns on the
  // right and 1 of 4 rows on top, leaving 3 x 3 from (0, 1).
  const std::vector<cv::Mat> expected = {image(cv::Rect(0, 1, 3, 3)), flipped, turned};
  std::size_t i = 0;
  for (const auto& t : checks) {
    ASSERT_EQ(t->get_pixel_format(), PF::half_float);
    // Back to float through a flip of a flip, so the check reads floats.
    const auto back = TextureHolder::Flip(TextureHolder::Flip(t, FlipMode::both, PF::float32), FlipMode::both);
    EXPECT_EQ(back->get_pixel_format(), PF::float32);
    EXPECT_TRUE(same(expected[i++], download(back)));
  }
}

}  // namespace
}  // namespace lumidrex
