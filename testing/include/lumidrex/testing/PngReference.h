#pragma once
// The PNG decoder checked against OpenCV's imdecode (unchanged), the decoder the texture
// input used before it: the same size, channel count, depth and bytes, channels in R, G, B(, A) order.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <span>
#include <string>

#include "lumidrex/gpu/PngImage.h"

namespace lumidrex::test {

// OpenCV's image with its channels in R, G, B(, A) order; empty when it refuses the bytes.
inline cv::Mat opencv_rgb(std::span<const std::uint8_t> bytes) {
  cv::Mat image;
  try {
    const cv::Mat buffer(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<std::uint8_t*>(bytes.data()));
    if (!bytes.empty()) image = cv::imdecode(buffer, cv::IMREAD_UNCHANGED);
  } catch (const cv::Exception&) {
    return {};
  }
  if (image.empty()) return {};
  if (image.channels() == 3) cv::cvtColor(image, image, cv::COLOR_BGR2RGB);
  if (image.channels() == 4) cv::cvtColor(image, image, cv::COLOR_BGRA2RGBA);
  return image;
}

inline void expect_decodes_as_opencv(std::span<const std::uint8_t> bytes, const std::string& what) {
  const cv::Mat expected = opencv_rgb(bytes);
  ASSERT_FALSE(expected.empty()) << what;
  const auto got = decode_png(bytes);
  ASSERT_TRUE(got) << what << ": " << got.error().message();
  EXPECT_EQ(got->width, static_cast<std::uint32_t>(expected.cols)) << what;
  EXPECT_EQ(got->height, static_cast<std::uint32_t>(expected.rows)) << what;
  EXPECT_EQ(got->channels, expected.channels()) << what;
  EXPECT_EQ(got->bit_depth, expected.depth() == CV_16U ? 16 : 8) << what;
  ASSERT_TRUE(expected.isContinuous());
  const std::size_t size = expected.total() * expected.elemSize();
  ASSERT_EQ(got->pixels.size(), size) << what;
  EXPECT_EQ(std::memcmp(got->pixels.data(), expected.data, size), 0) << what;
}

}  // namespace lumidrex::test
