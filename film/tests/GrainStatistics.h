#pragma once
// Statistics of grain images, computed by numpy (Grain_statistics.py beside the tests).

#include <nlohmann/json.hpp>
#include <vector>

#include "FilmKernelFixture.h"

namespace lumidrex::test {

struct GrainStatistics {
  float mean[4] = {};  // red, green, blue, alpha
  float deviation[4] = {};
  float length = 0.0f;    // lag where red's autocorrelation falls to one half, in pixels
  float red_green = 0.0f; // correlation of red with green
  float red_blue = 0.0f;
};

// One entry per image; params may give a "region" [x0, y0, x1, y1] to measure alone.
inline std::vector<GrainStatistics> grain_statistics(const std::vector<Image>& images,
                                                     const nlohmann::json& params = nlohmann::json::object()) {
  const Image rows = reference("Grain_statistics.py", params, images, 3, static_cast<int>(images.size()));
  std::vector<GrainStatistics> out(images.size());
  for (std::size_t i = 0; i < images.size() && rows.pixels.size() >= (i + 1) * 12; ++i) {
    const float* row = rows.at(0, static_cast<int>(i));
    auto& s = out[i];
    for (int c = 0; c < 4; ++c) {
      s.mean[c] = row[c];
      s.deviation[c] = row[4 + c];
    }
    s.length = row[8];
    s.red_green = row[9];
    s.red_blue = row[10];
  }
  return out;
}

}  // namespace lumidrex::test
