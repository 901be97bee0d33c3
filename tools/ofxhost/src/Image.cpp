/*
 * Converts between image files and the float RGBA HostImage. Files hold the top row first and
 * OpenCV orders channels BGR, while HostImage holds the bottom row first in RGBA, so both
 * directions swap channels and flip rows.
 */
#include "lumidrex/ofxhost/Image.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lumidrex::ofxhost {
namespace {

std::string lower_extension(const std::filesystem::path& path) {
  auto ext = path.extension().string();
  // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
  // which is undefined.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

HostImage read_image(const std::filesystem::path& path) {
  cv::Mat file = cv::imread(path.string(), cv::IMREAD_UNCHANGED);
  if (file.empty()) throw std::runtime_error("cannot read image " + path.string());
  double scale = 1.0;
  // Integer samples are scaled to 0..1, so 8-bit 255 becomes 1.0; other depths keep their values.
  if (file.depth() == CV_8U) scale = 1.0 / 255.0;
  if (file.depth() == CV_16U) scale = 1.0 / 65535.0;
  cv::Mat values;
  file.convertTo(values, CV_32F, scale);
  cv::Mat rgba;
  switch (values.channels()) {
    // Gray and BGR sources have no alpha, and cvtColor fills it with 1.0.
    case 1: cv::cvtColor(values, rgba, cv::COLOR_GRAY2RGBA); break;
    case 3: cv::cvtColor(values, rgba, cv::COLOR_BGR2RGBA); break;
    case 4: cv::cvtColor(values, rgba, cv::COLOR_BGRA2RGBA); break;
    default: throw std::runtime_error("unsupported channel count in " + path.string());
  }
  cv::flip(rgba, rgba, 0);
  HostImage image(rgba.cols, rgba.rows);
  for (int y = 0; y < rgba.rows; ++y)
    std::memcpy(image.at(0, y), rgba.ptr<float>(y), static_cast<std::size_t>(rgba.cols) * 4 * sizeof(float));
  return image;
}

void write_image(const HostImage& image, const std::filesystem::path& path) {
  if (image.empty()) throw std::runtime_error("no image to write to " + path.string());
  // Wraps the pixels without copying; the const_cast holds because cvtColor only reads them.
  cv::Mat rgba(image.height, image.width, CV_32FC4, const_cast<float*>(image.pixels.data()));
  cv::Mat bgra;
  cv::cvtColor(rgba, bgra, cv::COLOR_RGBA2BGRA);
  cv::flip(bgra, bgra, 0);
  const auto ext = lower_extension(path);
  cv::Mat out;
  // TIFF keeps floats unclamped. The integer formats saturate, so 1.2 is stored as 255 in 8 bits.
  if (ext == ".tif" || ext == ".tiff")
    out = bgra;
  else if (ext == ".png")
    bgra.convertTo(out, CV_16U, 65535.0);
  else
    bgra.convertTo(out, CV_8U, 255.0);
  if (!cv::imwrite(path.string(), out)) throw std::runtime_error("cannot write image " + path.string());
}

}  // namespace lumidrex::ofxhost
