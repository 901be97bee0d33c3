/*
 * Builds one-dimensional blur weights, either Gaussian or piecewise quadratic, scaled to sum to
 * one so that a blur keeps overall brightness. A sum of zero is left undivided.
 */
#include "lumidrex/gpu/BlurWeights.h"

#include <cmath>

namespace lumidrex {

namespace {
void normalise(std::vector<float>& weights) {
  float sum = 0.0f;
  for (const float w : weights) sum += w;
  if (sum == 0.0f) return;
  for (float& w : weights) w /= sum;
}
}  // namespace

void make_gaussian_weights(std::vector<float>& weights, std::size_t count, float sigma) {
  weights.resize(count);
  // The peak sits on a whole tap: index 2 for five weights, and also 2 for four, which makes even
  // counts lopsided.
  const float centre = std::floor(static_cast<float>(count) * 0.5f);
  for (std::size_t i = 0; i < count; ++i) {
    const float e = (static_cast<float>(i) - centre) / sigma;
    weights[i] = std::exp(-0.5f * e * e);
  }
  normalise(weights);
}

void make_quadratic_weights(float radius, std::vector<float>& weights) {
  weights.clear();
  if (radius == 0.0f) {
    weights.push_back(1.0f);
    return;
  }
  const int a = static_cast<int>(std::ceil(1.5f * radius));
  const int m = a >= 5 ? a : 4;
  const int b = static_cast<int>(std::ceil(static_cast<float>(m) * 0.5f));
  // Adding 5 to an even b and 4 to an odd one keeps half odd: radius 2 gives m 4, b 2, half 7 and
  // 15 weights.
  const int c = b % 2 == 0 ? 5 : 4;
  const int half = b + c;
  weights.reserve(static_cast<std::size_t>(2 * half + 1));
  for (int d = -half; d <= half; ++d) {
    const float e = static_cast<float>(d) / radius;
    float w = 0.0f;
    if (std::fabs(e) <= 0.5f) {
      w = 1.3333334f - e * e;
    } else if (e > -1.5f && e < -0.5f) {
      w = (e + 1.5f) * (e + 1.5f) * 0.5f;
    } else if (e > 0.5f && e < 1.5f) {
      w = (e - 1.5f) * (e - 1.5f) * 0.5f;
    }
    weights.push_back(w);
  }
  normalise(weights);
}

}  // namespace lumidrex
