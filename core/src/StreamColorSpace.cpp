/*
 * Packs a stream color space into the fixed byte layout the device reads, placing each field at an
 * explicit offset so that the compiler's struct padding plays no part.
 */
#include "lumidrex/core/StreamColorSpace.h"

#include <cstring>

namespace lumidrex {
namespace {
template <class T>
void put(StreamColorSpace::DeviceForm& out, std::size_t offset, const T& value) {
  std::memcpy(out.data() + offset, &value, sizeof value);
}
// Takes 12 bytes, which is why forward at 216 is followed by inverse at 228.
void put_ref(StreamColorSpace::DeviceForm& out, std::size_t offset, const LutDataRef& ref) {
  put(out, offset, ref.present);
  put(out, offset + 4, ref.size);
  put(out, offset + 8, ref.channels);
}
}  // namespace

StreamColorSpace::DeviceForm StreamColorSpace::device_form() const {
  // Starts zeroed, so bytes between the fields have a defined value.
  DeviceForm out{};
  put(out, 0, static_cast<std::int32_t>(type));
  put(out, 4, expandable);
  put(out, 8, transform_func.is_identity);
  // Armadillo keeps its matrices column by column, the order the device reads.
  std::memcpy(out.data() + 12, transform_func.cs_forward_matrix.memptr(), 64);
  // The first matrix fills 12 to 75 and this one 76 to 139.
  std::memcpy(out.data() + 76, transform_func.cs_inverse_matrix.memptr(), 64);
  put(out, 140, transform_func.cs_params.gamma);
  put(out, 168, transform_func.cs_params.log);
  put(out, 212, transform_lut.is_identity);
  put_ref(out, 216, transform_lut.forward);
  put_ref(out, 228, transform_lut.inverse);
  return out;
}

}  // namespace lumidrex
