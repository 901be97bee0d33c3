#pragma once
// Shared by the overscan tests: host images and their numpy references (gate_reference.py
// gives the scripts their protocol), and a small film format whose gate and perforation sets
// hold one synthetic frame each, so that every draw picks the same frame.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "lumidrex/framework/gate/OverscanBundleDefinition.h"

namespace lumidrex::test {

// A float RGBA image on the host, rows from the top.
struct Image {
  int width = 0, height = 0;
  std::vector<float> pixels;  // four floats per pixel

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0.0f) {}
  float* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const float* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Every channel uniform in [low, high] from a fixed seed.
Image random_image(int width, int height, unsigned seed, float low = 0.0f, float high = 1.0f);
std::shared_ptr<TextureHolder> upload(const void* queue, const Image& image);
Image download(const std::shared_ptr<TextureHolder>& texture);

// The image that script (beside the tests) computes from params and images, of width x
// height. The script reads one JSON line {"params", "images": [[w, h]...], "output": [w, h]}
// and the images as float32 RGBA rows, and writes its output the same way.
Image reference(const std::string& script, const nlohmann::json& params, const std::vector<Image>& images, int width,
                int height);

// Passes when every channel lies within tolerance; otherwise names the worst pixel. NaN in
// want marks a value that is not compared.
::testing::AssertionResult images_near(const Image& got, const Image& want, float tolerance);

// Super 35mm's geometry, with one synthetic frame per set: the gate frame (48 x 27, opaque
// border around a clear window, colours varying along x and y), negative strips (6 x 27,
// reddish, opaque holes every third row pair) and positive strips (same holes, greenish).
// Perforations on the sides given.
struct SyntheticFormat {
  SyntheticFormat(bool left, bool right, const std::string& id = "synthetic_format");
  SyntheticFormat(const SyntheticFormat&) = delete;
  SyntheticFormat& operator=(const SyntheticFormat&) = delete;

  std::shared_ptr<const OverscanBundleDefinition> bundle;
  Image gate, negative, positive;  // the frames as a float texture holds them (8-bit value / 256)

 private:
  std::deque<ImageSet> sets_;
};

}  // namespace lumidrex::test
