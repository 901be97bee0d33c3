/*
 * Defines the same weights and scalars twice, as __constant globals for OpenCL C and as inline
 * constants in lumidrex::kernels for C++, so a value changed in one branch must change in the
 * other to keep device and host in agreement.
 */
#ifndef LUMIDREX_GPU_KERNELS_CONSTANTS_H
#define LUMIDREX_GPU_KERNELS_CONSTANTS_H
// Colour constants shared by every kernel.

#ifdef __OPENCL_VERSION__
__constant float3 kIMP_Y_YUV_factor = (float3)(0.2125f, 0.7154f, 0.0721f);
__constant float3 kIMP_Y_YCbCr_factor = (float3)(0.299f, 0.587f, 0.114f);
// The weights sum to 0.9999, so white (1, 1, 1) gives 0.9999.
__constant float3 kIMP_Y_mean_factor = (float3)(0.3333f, 0.3333f, 0.3333f);
__constant float kIMP_RGB2SRGB_Gamma = 2.4f;
__constant float kIMP_Cielab_X = 95.047f;
__constant float kIMP_Cielab_Y = 100.000f;
__constant float kIMP_Cielab_Z = 108.883f;
#else
#include <lumidrex/core/Vector.h>
namespace lumidrex::kernels {
inline const math::float3 kIMP_Y_YUV_factor{0.2125f, 0.7154f, 0.0721f};
inline const math::float3 kIMP_Y_YCbCr_factor{0.299f, 0.587f, 0.114f};
inline const math::float3 kIMP_Y_mean_factor{0.3333f, 0.3333f, 0.3333f};
inline constexpr float kIMP_RGB2SRGB_Gamma = 2.4f;
inline constexpr float kIMP_Cielab_X = 95.047f;
inline constexpr float kIMP_Cielab_Y = 100.000f;
inline constexpr float kIMP_Cielab_Z = 108.883f;
}  // namespace lumidrex::kernels
#endif
#endif
