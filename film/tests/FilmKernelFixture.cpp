/*
 * Builds synthetic RGBA float images, pushes them through a GPU kernel and compares the result
 * with what a Python reference script computes from the same input. A comparison starts in
 * matches_reference, which gets the expected pixels for all its cases from one script run, then
 * uploads, processes and downloads once per case and hands both images to images_near. Images are
 * row-major with four floats per pixel, and the stacking, slicing and error reporting all rely on
 * that layout. Separately, device_fields runs a small kernel that reports a host record's contents
 * as floats, as the device reads them.
 */
#include "FilmKernelFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::test {

// Red follows x and green follows y, so a swapped or flipped axis shows up. Blue mixes both and
// wraps: at the far corner 0.37 + 0.61 + 0.29 = 1.27 becomes 0.27, which puts a sharp jump inside
// the ramp. Alpha runs from 0.25 to 1 whatever low and high are, so it is never zero.
Image ramp_image(int width, int height, float low, float high) {
  Image image(width, height);
  // A one-pixel axis yields 0 instead of dividing by zero.
  const auto axis = [](int i, int n) { return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float u = axis(x, width), v = axis(y, height);
      const float across = std::fmod(0.37f + 0.61f * u + 0.29f * v, 1.0f);
      float* p = image.at(x, y);
      p[0] = low + (high - low) * u;
      p[1] = low + (high - low) * v;
      p[2] = low + (high - low) * across;
      p[3] = 0.25f + 0.75f * (u + v) / 2.0f;
    }
  }
  return image;
}

Image constant_image(int width, int height, float r, float g, float b, float a) {
  Image image(width, height);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
    image.pixels[i + 3] = a;
  }
  return image;
}

// Appending whole buffers places the images one below another only because rows are contiguous, so
// all inputs need the same width; the result takes the width of the last one. An empty list gives
// a default Image.
Image stacked(const std::vector<Image>& images) {
  Image out;
  for (const auto& image : images) {
    out.width = image.width;
    out.height += image.height;
    out.pixels.insert(out.pixels.end(), image.pixels.begin(), image.pixels.end());
  }
  return out;
}

// The script reads one line of JSON from stdin, then the raw floats of each image in order, and
// answers with raw floats on stdout. The header's image sizes are what lets it split the binary
// part.
Image reference(const std::string& script, const nlohmann::json& params, const std::vector<Image>& images, int width,
                int height) {
  nlohmann::json header = {{"params", params}, {"images", nlohmann::json::array()}, {"output", {width, height}}};
  for (const auto& image : images) header["images"].push_back({image.width, image.height});
  std::string input = header.dump() + "\n";
  for (const auto& image : images)
    input.append(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size() * sizeof(float));
  int code = -1;
  const std::string out =
      run_capture({python(), std::string(LUMIDREX_TEST_SOURCE_DIR) + "/" + script}, input, &code);
  // An array of params yields one output per element, stacked vertically: three cases at 8x4 make
  // an 8x12 image.
  Image result(width, height * static_cast<int>(params.is_array() ? params.size() : 1));
  // These checks don't stop the function, so the copy below repeats both conditions and a short or
  // failed reply is never read as pixels.
  EXPECT_EQ(code, 0) << script << " failed";
  EXPECT_EQ(out.size(), result.pixels.size() * sizeof(float)) << script << " wrote " << out.size() << " bytes";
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
    // The script writes NaN where a value should not be compared. Skipped values aren't counted,
    // so an all-NaN reference fails instead of passing with nothing checked.
    if (std::isnan(want.pixels[i])) continue;
    ++compared;
    const double difference = std::fabs(static_cast<double>(got.pixels[i]) - want.pixels[i]);
    // NaN on either side counts as beyond any tolerance.
    if (!(difference <= worst)) {
      // Storing infinity rather than NaN keeps the final tolerance test meaningful and stops later
      // finite differences from replacing this position.
      worst = std::isnan(difference) ? INFINITY : difference;
      at = i;
    }
  }
  if (compared == 0) return ::testing::AssertionFailure() << "the reference marks every value as not comparable";
  if (worst <= tolerance) return ::testing::AssertionSuccess();
  // With width 4, index 27 is pixel 6, reported as (2, 1), channel 3.
  const std::size_t pixel = at / 4;
  return ::testing::AssertionFailure() << "pixel (" << pixel % got.width << ", " << pixel / got.width << ") channel "
                                       << at % 4 << ": " << got.pixels[at] << ", expected " << want.pixels[at]
                                       << " (difference " << worst << " > " << tolerance << ")";
}

std::shared_ptr<TextureHolder> FilmKernelTest::upload(const Image& image) const {
  return texture(queue, static_cast<std::uint64_t>(image.width), static_cast<std::uint64_t>(image.height),
                 image.pixels.data());
}

Image FilmKernelTest::download(const std::shared_ptr<TextureHolder>& texture) {
  Image image(static_cast<int>(texture->get_width()), static_cast<int>(texture->get_height()));
  image.pixels = pixels_of(texture);
  return image;
}

// A width or height of zero or less means the source's own size.
Image FilmKernelTest::run(Kernel& kernel, const Image& source, int width, int height) const {
  const auto destination = texture(queue, static_cast<std::uint64_t>(width > 0 ? width : source.width),
                                   static_cast<std::uint64_t>(height > 0 ? height : source.height));
  kernel.process(upload(source), destination);
  return download(destination);
}

::testing::AssertionResult FilmKernelTest::matches_reference(Kernel& kernel, const std::string& script,
                                                            const nlohmann::json& params,
                                                            const std::vector<Image>& images, float tolerance,
                                                            int width, int height) const {
  // Wrapping params in a one-element array makes even an array-valued params count as a single
  // case.
  return matches_reference(kernel, script, nlohmann::json::array({params}), [](std::size_t) {}, images, tolerance,
                           width, height);
}

::testing::AssertionResult FilmKernelTest::matches_reference(Kernel& kernel, const std::string& script,
                                                            const nlohmann::json& cases,
                                                            const std::function<void(std::size_t)>& prepare,
                                                            const std::vector<Image>& images, float tolerance,
                                                            int width, int height) const {
  const int w = width > 0 ? width : images.at(0).width;
  const int h = height > 0 ? height : images.at(0).height;
  // The script runs once for all cases and receives every image, while the kernel below is given
  // only the first.
  const Image want = reference(script, cases, images, w, h);
  // Floats per case: at 8x4 this is 128, so case 2 starts at float 256.
  const std::size_t slice = static_cast<std::size_t>(w) * h * 4;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Must come before run, since this callback is the caller's chance to configure the kernel for
    // case i.
    prepare(i);
    Image expected(w, h);
    if (want.pixels.size() >= (i + 1) * slice)
      std::copy_n(want.pixels.begin() + static_cast<std::ptrdiff_t>(i * slice), slice, expected.pixels.begin());
    auto result = images_near(run(kernel, images.at(0), w, h), expected, tolerance);
    // The first mismatch ends the loop, and its parameters are added to the message to identify
    // the case.
    if (!result) return result << "\n  " << script << " with " << cases[i].dump();
  }
  return ::testing::AssertionSuccess();
}

std::vector<float> FilmKernelTest::device_fields(const std::string& kernel_name, const void* record,
                                                 std::size_t record_size, std::size_t count) const {
  const auto in = MemoryHolder::Make(queue, record, record_size, TextureDesc::kReadWrite);
  const auto out = MemoryHolder::Make(queue, std::uint64_t{count * sizeof(float)});
  Function layout(queue, kernel_name, true, "tests/film_function_tests.cl");
  // A single work item handles the one record, with the record bound at index 0 and the float
  // output at index 1.
  layout.execute([&](CommandEncoder& encoder) {
    encoder.set(in, 0);
    encoder.set(out, 1);
    return CommandEncoder::Size{1, 1, 1};
  });
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(out->get_bytes(bytes));
  std::vector<float> fields(count);
  // The vector starts zeroed and the copy is bounded by both sizes, so a short readback leaves
  // trailing zeros.
  std::memcpy(fields.data(), bytes.data(), std::min(bytes.size(), count * sizeof(float)));
  return fields;
}

}  // namespace lumidrex::test
