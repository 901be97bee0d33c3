#pragma once
// How a stream's frames are encoded and converted to and from the working encoding.

#include <armadillo>
#include <array>
#include <cstddef>
#include <string>

#include "lumidrex/core/LutDataRef.h"
#include "lumidrex/core/kernels/types.h"

namespace lumidrex {

struct StreamColorSpace {
  struct TransformFunc {
    std::uint32_t is_identity = 1;
    arma::fmat::fixed<4, 4> cs_forward_matrix = arma::fmat::fixed<4, 4>(arma::fill::eye);
    arma::fmat::fixed<4, 4> cs_inverse_matrix = arma::fmat::fixed<4, 4>(arma::fill::eye);
    QVRT_StreamSpace_Params cs_params{};
  };
  struct TransformLut {
    std::uint32_t is_identity = 1;
    LutDataRef forward;
    LutDataRef inverse;
  };

  static constexpr std::size_t kDeviceFormSize = 240;
  using DeviceForm = std::array<std::byte, kDeviceFormSize>;

  QVRT_StreamSpace_Type type = QVRT_ColorSpace;
  std::uint32_t expandable = 0;
  TransformFunc transform_func;
  TransformLut transform_lut;
  std::string id = "rec_709_g22";
  std::string name = "Rec.709";

  // The packed little-endian form the kernels receive as one QVRT_StreamSpace.
  DeviceForm device_form() const;
};

}  // namespace lumidrex
