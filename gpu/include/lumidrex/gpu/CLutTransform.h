#pragma once
// Conversion of any LUT to a 1D, 2D or 3D LUT of a chosen size: a fresh identity of the target
// is filled by one kernel that samples the source at each identity colour, on the source's
// lattice (an identity source stays an identity).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/core/kernels/types.h"
#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/Function.h"

namespace lumidrex {

struct StreamColorSpace;

class CLutTransform : public CLut {
 public:
  // size 0 takes the source's size. The colour space, direction and wait flag are accepted
  // and take no part; the library path selects the conversion kernel's program. The result
  // is complete on return. A source without a texture, a failed read-back of a Hald source, a
  // texture or a kernel failure throws. A Hald target or an unknown source type leaves the transform without a texture.
  CLutTransform(const void* command_queue, const CLut& source, CLut::Type type, std::size_t size,
                const StreamColorSpace& color_space, QVRT_TransformDirection direction, bool wait_until_completed,
                const std::string& library_path = {});

  std::shared_ptr<TextureHolder>& get_texture() override;
  const std::shared_ptr<TextureHolder>& get_texture() const override;
  std::uint64_t get_lut_size() const override { return size_; }
  Type get_lut_type() const override { return type_; }
  // The conversion kernel; "kernel_passthrough" when none applied.
  const std::string& get_kernel_name() const { return kernel_name_; }

 private:
  std::shared_ptr<CLut> target_;
  std::shared_ptr<CLut> intermediate_;
  std::uint64_t size_ = 0;
  Type type_ = Type::lut_3d;
  std::string kernel_name_ = "kernel_passthrough";
  std::shared_ptr<TextureHolder> no_texture_;  // stays empty
};

// A Hald LUT rebuilt on the device as an N x N x N float work texture of the pool (the Hald
// order is the 3D linear order).
class CLutHaldTo3DTransform : public CLut {
 public:
  // Throws std::runtime_error when the Hald texture is not a complete float RGBA cube of its
  // size, or the copy cannot be queued.
  CLutHaldTo3DTransform(const void* command_queue, const CLut& source);

  std::shared_ptr<TextureHolder>& get_texture() override { return texture_; }
  const std::shared_ptr<TextureHolder>& get_texture() const override { return texture_; }
  std::uint64_t get_lut_size() const override { return size_; }
  Type get_lut_type() const override { return Type::lut_3d; }

 private:
  std::shared_ptr<TextureHolder> texture_;
  std::uint64_t size_ = 0;
};

// Runs one conversion kernel at construction: (identity, result, source). The destination is
// the identity of the target; the converted LUT is a new texture of its description, since one
// image must not be bound as both the read and the written argument of a kernel.
class CLutTransformFunction : public Function {
 public:
  CLutTransformFunction(const void* command_queue, const std::string& kernel_name,
                        const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
                        bool wait_until_completed, const std::string& library_path = {});

  const std::shared_ptr<TextureHolder>& get_result() const { return result_; }

 private:
  std::shared_ptr<TextureHolder> result_;
};

}  // namespace lumidrex
