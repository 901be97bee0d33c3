#pragma once
// The work textures of a multi-pass film kernel, downloaded as float RGBA at each stage the
// kernel reports (lumidrex/film/ReducedPasses.h), and a frame with highlights to light.

#include <map>
#include <string>

#include "FilmKernelFixture.h"
#include "lumidrex/film/ReducedPasses.h"

namespace lumidrex::test {

struct StageCapture {
  const void* queue = nullptr;
  std::map<std::string, Image, std::less<>> images;

  // Copies each stage into a float texture (half floats become exact floats) and keeps it.
  StageObserver observer() {
    return [this](std::string_view name, const std::shared_ptr<TextureHolder>& stage) {
      const auto copy = texture(queue, stage->get_width(), stage->get_height());
      PassKernel(queue, stage, copy, true).process();
      Image image(static_cast<int>(copy->get_width()), static_cast<int>(copy->get_height()));
      image.pixels = pixels_of(copy);
      images[std::string(name)] = image;
    };
  }
  const Image& at(std::string_view name) const {
    const auto found = images.find(name);
    if (found == images.end()) throw std::out_of_range("no stage " + std::string(name));
    return found->second;
  }
};

// A dim colour ramp (0.05 to 0.3) with small bright spots, a bright bar and a bright block a
// quarter of the frame wide: highlights in dark surroundings. Alpha from the ramp.
inline Image highlights_image(int width, int height) {
  Image image = ramp_image(width, height, 0.05f, 0.3f);
  const auto fill = [&](int x0, int y0, int w, int h, float r, float g, float b) {
    for (int y = y0; y < y0 + h && y < height; ++y)
      for (int x = x0; x < x0 + w && x < width; ++x) {
        float* p = image.at(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
      }
  };
  fill(width / 5, height / 4, 3, 3, 1.0f, 1.0f, 1.0f);
  fill(width / 2, height / 3, 4, 2, 1.4f, 0.9f, 0.6f);
  fill(width * 3 / 4, height * 2 / 3, 2, 2, 0.95f, 0.3f, 0.9f);
  fill(width / 8, height * 3 / 4, width / 3, 2, 0.85f, 0.85f, 0.8f);
  fill(width * 5 / 8, height / 8, width / 4, height / 3, 0.9f, 0.8f, 0.7f);
  return image;
}

}  // namespace lumidrex::test
