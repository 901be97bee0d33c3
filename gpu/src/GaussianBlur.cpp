/*
 * Turns a blur radius per channel into the weights of a two-pass filter and hands them to
 * UnaryKernel through its options. The radius and accuracy travel in user_data as
 * GaussianBlurOptions, which gaussian_weights unpacks again for the channel it is asked about.
 * Rows and columns use the same function, so both directions get equal weights.
 */
#include "lumidrex/gpu/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "lumidrex/gpu/BlurWeights.h"

namespace lumidrex {

float gaussian_weights(int channel, std::vector<float>& weights, const std::optional<std::any>& user_data) {
  // Cleared before the early returns, so a channel without a blur yields an empty list and not the
  // weights of an earlier call.
  weights.clear();
  if (!user_data || !user_data->has_value()) return 1.0f;
  const auto& options = user_data_cast<GaussianBlurOptions>(*user_data);
  if (channel < 0 || channel > 3) throw std::out_of_range("gaussian_weights: channel " + std::to_string(channel));
  float r = options.radius(static_cast<arma::uword>(channel));
  if (r == 0.0f) return 1.0f;
  float b = 1.0f;
  // Limits the window of a large radius: r is halved to 17 or less and b keeps the factor. A
  // radius of 40 becomes 20, then 10, with b = 4, and the function returns 0.25.
  while (r > 17.0f) {
    r *= 0.5f;
    b *= 2.0f;
  }
  const float sigma = r * 0.5f;
  // The window takes the larger of two estimates, and a smaller accuracy widens the first. With
  // sigma 5 and accuracy 0.001, t1 is 20 and t2 is 23, so count is 23.
  const int t1 = static_cast<int>(std::ceil(sigma * std::sqrt(-2.0f * std::log(options.accuracy)))) + 1;
  const int t2 = static_cast<int>(std::ceil(sigma + 1.0f)) * 4 - 1;
  // Setting the lowest bit makes the count odd, which leaves one weight in the centre.
  int count = std::max(t1, t2) | 1;
  if (count < 4) count = 3;
  make_gaussian_weights(weights, static_cast<std::size_t>(count), sigma);
  return 1.0f / b;
}

namespace {
UnaryKernel::Options gaussian_options(const math::float4& radius, int edge_mode, float accuracy) {
  UnaryKernel::Options options;
  options.row_weights = gaussian_weights;
  options.column_weights = gaussian_weights;
  options.user_data = GaussianBlurOptions{radius, accuracy};
  options.gain = 1.0f;
  options.edge_mode = edge_mode;
  return options;
}
}  // namespace

GaussianBlur::GaussianBlur(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                           const std::shared_ptr<TextureHolder>& destination, const math::float4& radius,
                           const ChannelsTransform& transform, int edge_mode, float accuracy,
                           bool wait_until_completed, const std::string& library_path)
    : UnaryKernel(command_queue, source, destination, gaussian_options(radius, edge_mode, accuracy), transform,
                  wait_until_completed, library_path) {}

// The fourth channel gets radius 0, for which gaussian_weights returns no weights and a scale of
// 1.
GaussianBlur::GaussianBlur(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                           const std::shared_ptr<TextureHolder>& destination, float radius,
                           const ChannelsTransform& transform, int edge_mode, float accuracy,
                           bool wait_until_completed, const std::string& library_path)
    : GaussianBlur(command_queue, source, destination, math::float4{radius, radius, radius, 0.0f}, transform,
                   edge_mode, accuracy, wait_until_completed, library_path) {}

// Replaces user_data as a whole, so the accuracy is read out first and carried over. The value
// 0.001 applies when the options hold no user data.
void GaussianBlur::set_radius(const math::float4& radius) {
  Options options = get_options();
  float accuracy = 0.001f;
  if (options.user_data && options.user_data->has_value())
    accuracy = user_data_cast<GaussianBlurOptions>(*options.user_data).accuracy;
  options.user_data = GaussianBlurOptions{radius, accuracy};
  set_options(options);
}

}  // namespace lumidrex
