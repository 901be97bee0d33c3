#pragma once
// Gaussian blur with a radius per channel; radii above 17 pixels blur a reduced copy.

#include "lumidrex/core/Vector.h"
#include "lumidrex/gpu/UnaryKernel.h"

namespace lumidrex {

struct GaussianBlurOptions {
  math::float4 radius{0.0f, 0.0f, 0.0f, 0.0f};  // red, green, blue, alpha; pixels
  float accuracy = 0.001f;                       // weight at which the tail is cut
};

// The weight function of GaussianBlur: no weights for a radius of 0, else an odd count of at
// least 3, and the scale 1 / b of a radius halved until it is at most 17 (b the factor).
float gaussian_weights(int channel, std::vector<float>& weights, const std::optional<std::any>& user_data);

class GaussianBlur : public UnaryKernel {
 public:
  GaussianBlur(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
               const std::shared_ptr<TextureHolder>& destination, const math::float4& radius,
               const ChannelsTransform& transform, int edge_mode, float accuracy, bool wait_until_completed,
               const std::string& library_path = {});
  // Radius (radius, radius, radius, 0): alpha is not blurred.
  GaussianBlur(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
               const std::shared_ptr<TextureHolder>& destination, float radius, const ChannelsTransform& transform,
               int edge_mode, float accuracy, bool wait_until_completed, const std::string& library_path = {});

  // Keeps the accuracy of the current user data (0.001 without one).
  void set_radius(const math::float4& radius);
};

}  // namespace lumidrex
