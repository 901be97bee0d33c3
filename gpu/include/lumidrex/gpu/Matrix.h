#pragma once
// Small vector and matrix argument types of the kernels (matrices stored column by column).

#include <armadillo>
#include <array>
#include <cstdint>

namespace lumidrex::math {

using bool2 = std::array<bool, 2>;
using bool3 = std::array<bool, 3>;
using bool4 = std::array<bool, 4>;
using int2 = std::array<std::int32_t, 2>;
using int3 = std::array<std::int32_t, 3>;
using int4 = std::array<std::int32_t, 4>;
using uint2 = std::array<std::uint32_t, 2>;
using uint3 = std::array<std::uint32_t, 3>;
using uint4 = std::array<std::uint32_t, 4>;
using float2x2 = arma::fmat::fixed<2, 2>;
using float3x3 = arma::fmat::fixed<3, 3>;
using float4x4 = arma::fmat::fixed<4, 4>;

}  // namespace lumidrex::math
