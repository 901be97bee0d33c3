#pragma once
// One-dimensional filter weights of the separable and fast blurs; index 0 is the most negative offset.

#include <cstddef>
#include <vector>

namespace lumidrex {

// count weights exp(-0.5 ((i - floor(count / 2)) / sigma)^2), normalised to sum 1.
void make_gaussian_weights(std::vector<float>& weights, std::size_t count, float sigma);

// The piecewise-quadratic lens-softness kernel of a radius, normalised to sum 1; a radius of 0
// gives the single weight 1.
void make_quadratic_weights(float radius, std::vector<float>& weights);

}  // namespace lumidrex
