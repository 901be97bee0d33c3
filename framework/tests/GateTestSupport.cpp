/*
 * Makes input images, carries them to and from textures, and checks results against a Python
 * reference. reference() hands parameters and images to a script and turns its output into an
 * image; images_near() compares two images, skipping what the expected one marks as NaN.
 * SyntheticFormat builds a gate format from small generated pictures and keeps their float
 * versions, so a test has both forms of the same picture.
 */
#include "GateTestSupport.h"

#include <cmath>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <random>

#include "lumidrex/core/Hash.h"
#include "lumidrex/framework/gate/GateRepository.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::test {

Image random_image(int width, int height, unsigned seed, float low, float high) {
  Image image(width, height);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(low, high);
  for (float& v : image.pixels) v = dist(rng);
  return image;
}

std::shared_ptr<TextureHolder> upload(const void* queue, const Image& image) {
  return texture(queue, static_cast<std::uint64_t>(image.width), static_cast<std::uint64_t>(image.height),
                 image.pixels.data());
}

Image download(const std::shared_ptr<TextureHolder>& texture) {
  Image image(static_cast<int>(texture->get_width()), static_cast<int>(texture->get_height()));
  image.pixels = pixels_of(texture);
  return image;
}

Image reference(const std::string& script, const nlohmann::json& params, const std::vector<Image>& images, int width,
                int height) {
  // The script gets one line of JSON and then the raw floats of the images in the same order;
  // dump() without indentation writes no line break, so the first one ends the header.
  nlohmann::json header = {{"params", params}, {"images", nlohmann::json::array()}, {"output", {width, height}}};
  for (const auto& image : images) header["images"].push_back({image.width, image.height});
  std::string input = header.dump() + "\n";
  for (const auto& image : images)
    input.append(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size() * sizeof(float));
  int code = -1;
  const std::string out = run_capture({python(), std::string(LUMIDREX_TEST_SOURCE_DIR) + "/" + script}, input, &code);
  Image result(width, height);
  // A failed EXPECT does not end the function: the caller still gets an image of the requested
  // size, unfilled by the script.
  EXPECT_EQ(code, 0) << script << " failed";
  EXPECT_EQ(out.size(), result.pixels.size() * sizeof(float)) << script << " wrote " << out.size() << " bytes";
  // The size check keeps the copy inside result: 48 x 27 pixels need exactly 20,736 bytes.
  if (code == 0 && out.size() == result.pixels.size() * sizeof(float))
    std::memcpy(result.pixels.data(), out.data(), out.size());
  return result;
}

::testing::AssertionResult images_near(const Image& got, const Image& want, float tolerance) {
  if (got.width != want.width || got.height != want.height)
    return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height << ", expected " << want.width
                                         << "x" << want.height;
  double worst = 0.0;
  std::size_t at = 0, compared = 0;
  for (std::size_t i = 0; i < got.pixels.size(); ++i) {
    if (std::isnan(want.pixels[i])) continue;
    ++compared;
    const double difference = std::fabs(static_cast<double>(got.pixels[i]) - want.pixels[i]);
    // A NaN in got fails this comparison too and becomes an infinite difference, which later
    // values cannot hide.
    if (!(difference <= worst)) {
      worst = std::isnan(difference) ? INFINITY : difference;
      at = i;
    }
  }
  // Without this an all-NaN reference would pass, with worst still 0.
  if (compared == 0) return ::testing::AssertionFailure() << "the reference marks every value as not comparable";
  if (worst <= tolerance) return ::testing::AssertionSuccess();
  // Four channels per pixel: at = 1001 in an image 48 wide is pixel 250, so (10, 5), channel 1.
  const std::size_t pixel = at / 4;
  return ::testing::AssertionFailure() << "pixel (" << pixel % got.width << ", " << pixel / got.width << ") channel "
                                       << at % 4 << ": " << got.pixels[at] << ", expected " << want.pixels[at]
                                       << " (difference " << worst << " > " << tolerance << ")";
}

namespace {

// An 8-bit BGRA frame from an RGBA function of (x, y), and the floats a texture makes of it.
template <class Pixel>
std::pair<std::vector<std::uint8_t>, Image> frame(int w, int h, Pixel pixel) {
  cv::Mat bgra(h, w, CV_8UC4);
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const cv::Vec4b rgba = pixel(x, y);
      // OpenCV orders the channels blue first, so red and blue swap places.
      bgra.at<cv::Vec4b>(y, x) = cv::Vec4b(rgba[2], rgba[1], rgba[0], rgba[3]);
      // Divided by 256, not 255: 128 gives exactly 0.5 and 255 gives 0.99609375.
      for (int c = 0; c < 4; ++c) image.at(x, y)[c] = static_cast<float>(rgba[c]) / 256.0f;
    }
  }
  std::vector<std::uint8_t> png;
  cv::imencode(".png", bgra, png);
  return {png, image};
}

cv::Vec4b gate_pixel(int x, int y) {
  const bool border = x < 8 || x >= 40 || y < 5 || y >= 22;
  // Alpha is 0 for x 9 to 38 and y 6 to 20, 128 on the ring around that and 255 outside.
  const bool edge = x == 8 || x == 39 || y == 5 || y == 21;  // a half-covered ring
  const auto a = static_cast<std::uint8_t>(border ? 255 : edge ? 128 : 0);
  return {static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 9), static_cast<std::uint8_t>(40 + x + y), a};
}

cv::Vec4b strip_pixel(int x, int y, bool negative) {
  // Holes are two rows high and repeat every six: rows 0 and 1, 6 and 7, up to 24 and 25 of 27.
  const bool hole = x >= 1 && x <= 4 && (y / 2) % 3 == 0;
  const auto a = static_cast<std::uint8_t>(hole ? 255 : x == 0 ? 64 : 0);
  return negative ? cv::Vec4b(220, static_cast<std::uint8_t>(20 + y), 30, a)
                  : cv::Vec4b(30, 200, static_cast<std::uint8_t>(10 + 3 * x), a);
}

}  // namespace

SyntheticFormat::SyntheticFormat(bool left, bool right, const std::string& id) {
  const auto [gate_png, gate_image] = frame(48, 27, gate_pixel);
  const auto [negative_png, negative_image] = frame(6, 27, [](int x, int y) { return strip_pixel(x, y, true); });
  const auto [positive_png, positive_image] = frame(6, 27, [](int x, int y) { return strip_pixel(x, y, false); });
  gate = gate_image;
  negative = negative_image;
  positive = positive_image;
  // The definition below points at these elements, so sets_ must not move them when it grows, and
  // the pointers in bundle hold only while sets_ lives.
  const ImageSet& gates = sets_.emplace_back(make_image_set({gate_png}));
  const ImageSet& negatives = sets_.emplace_back(make_image_set({negative_png}));
  const ImageSet& positives = sets_.emplace_back(make_image_set({positive_png}));

  // A copy, which leaves the repository's entry unchanged; the id has to exist there, as the
  // result is dereferenced at once.
  auto definition = std::make_shared<OverscanBundleDefinition>(
      *find_by_id(gate_repository(), fnv1a64("film_gates_academy_super_35mm_137")));
  definition->id = id;
  for (auto& shape : definition->shapes) shape.images = &gates;
  definition->perforation_negative.images = &negatives;
  definition->perforation_positive.images = &positives;
  definition->perforation_negative.left = definition->perforation_positive.left = left;
  definition->perforation_negative.right = definition->perforation_positive.right = right;
  bundle = definition;
}

}  // namespace lumidrex::test
