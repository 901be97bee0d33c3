/*
 * Supplies quadratic blur weights, with a radius per channel, to the two-pass filter of
 * UnaryKernel. The radius is packed into the options as DeresolutionOptions and unpacked by
 * deresolution_weights when weights are asked for. The constructors all lead to the first one,
 * which builds these options before the base class is constructed.
 */
#include "lumidrex/gpu/OpticalResolution.h"

#include <stdexcept>
#include <string>

#include "lumidrex/gpu/BlurWeights.h"

namespace lumidrex {

float deresolution_weights(int channel, std::vector<float>& weights, const std::optional<std::any>& user_data) {
  // Leaves an empty list when there are no options, instead of weights from an earlier call.
  weights.clear();
  if (!user_data || !user_data->has_value()) return 1.0f;
  const auto& options = user_data_cast<DeresolutionOptions>(*user_data);
  if (channel < 0 || channel > 3) throw std::out_of_range("deresolution_weights: channel " + std::to_string(channel));
  // The whole radius goes into the weights, with no halving as in gaussian_weights, so the
  // returned scale is 1 on every path.
  make_quadratic_weights(options.radius(static_cast<arma::uword>(channel)), weights);
  return 1.0f;
}

namespace {
UnaryKernel::Options deresolution_options(const math::float4& radius, int edge_mode) {
  UnaryKernel::Options options;
  // Rows and columns share one function, so the filter is the same in both directions.
  options.row_weights = deresolution_weights;
  options.column_weights = deresolution_weights;
  options.user_data = DeresolutionOptions{radius};
  options.gain = 1.0f;
  options.edge_mode = edge_mode;
  return options;
}
}  // namespace

OpticalResolution::OpticalResolution(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<TextureHolder>& destination, const math::float4& radius,
                                     const ChannelsTransform& transform, int edge_mode, bool wait_until_completed,
                                     const std::string& library_path)
    : UnaryKernel(command_queue, source, destination, deresolution_options(radius, edge_mode), transform,
                  wait_until_completed, library_path) {}

// Passes null for both textures, so they have to be supplied before there is an image to process.
OpticalResolution::OpticalResolution(const void* command_queue, const math::float4& radius,
                                     const ChannelsTransform& transform, int edge_mode, bool wait_until_completed,
                                     const std::string& library_path)
    : OpticalResolution(command_queue, nullptr, nullptr, radius, transform, edge_mode, wait_until_completed,
                        library_path) {}

// Gives the first three channels the same radius and the fourth 0: a radius of 2 becomes {2, 2, 2,
// 0}.
OpticalResolution::OpticalResolution(const void* command_queue, float radius, const ChannelsTransform& transform,
                                     int edge_mode, bool wait_until_completed, const std::string& library_path)
    : OpticalResolution(command_queue, math::float4{radius, radius, radius, 0.0f}, transform, edge_mode,
                        wait_until_completed, library_path) {}

}  // namespace lumidrex
