#pragma once
// Lens softness: the piecewise-quadratic kernel with a radius per channel, at full resolution.

#include "lumidrex/core/Vector.h"
#include "lumidrex/gpu/UnaryKernel.h"

namespace lumidrex {

struct DeresolutionOptions {
  math::float4 radius{0.0f, 0.0f, 0.0f, 0.0f};  // red, green, blue, alpha; pixels
};

// The weight function of OpticalResolution: make_quadratic_weights of the channel's radius; scale 1.
float deresolution_weights(int channel, std::vector<float>& weights, const std::optional<std::any>& user_data);

class OpticalResolution : public UnaryKernel {
 public:
  OpticalResolution(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                    const std::shared_ptr<TextureHolder>& destination, const math::float4& radius,
                    const ChannelsTransform& transform, int edge_mode, bool wait_until_completed,
                    const std::string& library_path = {});
  OpticalResolution(const void* command_queue, const math::float4& radius, const ChannelsTransform& transform,
                    int edge_mode, bool wait_until_completed, const std::string& library_path = {});
  // Radius (radius, radius, radius, 0), no textures.
  OpticalResolution(const void* command_queue, float radius, const ChannelsTransform& transform, int edge_mode,
                    bool wait_until_completed, const std::string& library_path = {});
};

}  // namespace lumidrex
