/*
 * Makes the inputs of the overscan tests: seeded noise images and a small synthetic film format.
 * Pixel functions describe each frame once, and from them come both a PNG for the image sets and
 * the float image a test compares with. The constructor copies a built-in definition and points it
 * at those sets, which live in a static map under a mutex. Later constructions with the same id
 * copy the stored result.
 */
#include "GateTestSupport.h"

#include <opencv2/imgcodecs.hpp>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>

#include "lumidrex/core/Hash.h"
#include "lumidrex/film/gate/GateRepository.h"

namespace lumidrex::test {

// Values are drawn in storage order, so the same seed with another width puts them at other
// pixels.
Image random_image(int width, int height, unsigned seed, float low, float high) {
  Image image(width, height);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(low, high);
  for (float& v : image.pixels) v = dist(rng);
  return image;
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
      // OpenCV stores blue first, so red and blue change places here, while the float image keeps
      // RGBA.
      bgra.at<cv::Vec4b>(y, x) = cv::Vec4b(rgba[2], rgba[1], rgba[0], rgba[3]);
      // Dividing by 256 makes 128 exactly 0.5 and 255 about 0.996, so opaque alpha stays just
      // below 1.
      for (int c = 0; c < 4; ++c) image.at(x, y)[c] = static_cast<float>(rgba[c]) / 256.0f;
    }
  }
  std::vector<std::uint8_t> png;
  cv::imencode(".png", bgra, png);
  return {png, image};
}

cv::Vec4b gate_pixel(int x, int y) {
  // The border wins over the ring, leaving a clear window of 30 x 15 pixels, x 9 to 38 and y 6 to
  // 20.
  const bool border = x < 8 || x >= 40 || y < 5 || y >= 22;
  const bool edge = x == 8 || x == 39 || y == 5 || y == 21;  // a half-covered ring
  const auto a = static_cast<std::uint8_t>(border ? 255 : edge ? 128 : 0);
  // The largest values are 235, 234 and 113, so no colour wraps at 8 bits.
  return {static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 9), static_cast<std::uint8_t>(40 + x + y), a};
}

cv::Vec4b strip_pixel(int x, int y, bool negative) {
  // Holes cover rows 0, 1, 6, 7, 12, 13 and so on. Column 0 has alpha 64 and column 5 has 0, so a
  // mirrored strip looks different.
  const bool hole = x >= 1 && x <= 4 && (y / 2) % 3 == 0;
  const auto a = static_cast<std::uint8_t>(hole ? 255 : x == 0 ? 64 : 0);
  return negative ? cv::Vec4b(220, static_cast<std::uint8_t>(20 + y), 30, a)
                  : cv::Vec4b(30, 200, static_cast<std::uint8_t>(10 + 3 * x), a);
}

}  // namespace

SyntheticFormat::SyntheticFormat(bool left, bool right, const std::string& id) {
  struct Made {
    SyntheticFormat format;
    // A deque keeps its elements in place as it grows, and the definition holds pointers to them.
    // A vector could move them.
    std::deque<ImageSet> sets;
  };
  static std::mutex mutex;
  static std::map<std::string, Made> made;  // by id, for the process
  // Held until the constructor ends, so a second thread asking for the same id waits for the
  // finished entry.
  std::lock_guard lock(mutex);
  if (const auto it = made.find(id); it != made.end()) {
    const SyntheticFormat& first = it->second.format;
    // The positive strips get the same sides below, so checking the negative ones is enough.
    if (first.bundle->perforation_negative.left != left || first.bundle->perforation_negative.right != right) {
      throw std::logic_error("synthetic format " + id + " was made with other perforation sides");
    }
    *this = first;
    return;
  }

  const auto [gate_png, gate_image] = frame(48, 27, gate_pixel);
  const auto [negative_png, negative_image] = frame(6, 27, [](int x, int y) { return strip_pixel(x, y, true); });
  const auto [positive_png, positive_image] = frame(6, 27, [](int x, int y) { return strip_pixel(x, y, false); });
  gate = gate_image;
  negative = negative_image;
  positive = positive_image;
  // The entry comes first because the sets must be built at their final address. Its format has no
  // bundle yet.
  Made& entry = made.try_emplace(id, Made{*this, {}}).first->second;
  const ImageSet& gates = entry.sets.emplace_back(make_image_set({gate_png}));
  const ImageSet& negatives = entry.sets.emplace_back(make_image_set({negative_png}));
  const ImageSet& positives = entry.sets.emplace_back(make_image_set({positive_png}));

  // A copy, so the edits below leave the built-in format unchanged.
  auto definition = std::make_shared<OverscanBundleDefinition>(
      *find_by_id(gate_repository(), fnv1a64("film_gates_academy_super_35mm_137")));
  definition->id = id;
  // Whichever gate shape a test selects, it draws the same frame.
  for (auto& shape : definition->shapes) shape.images = &gates;
  definition->perforation_negative.images = &negatives;
  definition->perforation_positive.images = &positives;
  definition->perforation_negative.left = definition->perforation_positive.left = left;
  definition->perforation_negative.right = definition->perforation_positive.right = right;
  bundle = definition;
  // Stores the format again now that the bundle is set, since later constructions read and copy
  // it.
  entry.format = *this;
}

}  // namespace lumidrex::test
