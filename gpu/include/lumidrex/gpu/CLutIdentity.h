#pragma once
// Identity LUTs: every entry holds its own input colour. Each constructor returns a complete LUT
// (the GPU identities launch their kernel inside the constructor).

#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/Function.h"

namespace lumidrex {

namespace impl {
struct CLut3DIdentityImpl;
struct CLut2DIdentityImpl;
}  // namespace impl

// Hald image of a cube of `size` levels (a perfect square), filled on the host as 32-bit float.
class CLutHaldIdentity : public Command, public CLut {
 public:
  CLutHaldIdentity(const void* command_queue, std::uint32_t size, bool wait_until_completed);

  std::shared_ptr<TextureHolder>& get_texture() override { return texture_; }
  const std::shared_ptr<TextureHolder>& get_texture() const override { return texture_; }
  std::uint64_t get_lut_size() const override { return size_; }
  Type get_lut_type() const override { return Type::hald; }
  std::uint32_t get_level() const { return level_; }

 private:
  std::shared_ptr<TextureHolder> texture_;
  std::uint32_t level_ = 0;
  std::uint32_t size_ = 0;
};

// N x N x N texture filled by "kernel_make3DLut".
class CLut3DIdentity : public Function, public CLut {
 public:
  CLut3DIdentity(const void* command_queue, const CLut::Options& options, bool wait_until_completed,
                 const std::string& library_path = {});
  // The three-dimensional default pixel format.
  CLut3DIdentity(const void* command_queue, std::uint64_t size, bool wait_until_completed,
                 const std::string& library_path = {});

  std::shared_ptr<TextureHolder>& get_texture() override;
  const std::shared_ptr<TextureHolder>& get_texture() const override;
  std::uint64_t get_lut_size() const override;
  Type get_lut_type() const override { return Type::lut_3d; }

 private:
  std::shared_ptr<impl::CLut3DIdentityImpl> impl_;
};

// Square image filled by "kernel_make2DLut". Its levels are l / L^2 (not l / (L^2 - 1)).
class CLut2DIdentity : public Function, public CLut {
 public:
  CLut2DIdentity(const void* command_queue, const CLut::Options& options, bool wait_until_completed,
                 const std::string& library_path = {});
  // The two-dimensional default pixel format.
  CLut2DIdentity(const void* command_queue, std::uint64_t size, bool wait_until_completed,
                 const std::string& library_path = {});

  std::shared_ptr<TextureHolder>& get_texture() override;
  const std::shared_ptr<TextureHolder>& get_texture() const override;
  // The size given to the constructor.
  std::uint64_t get_lut_size() const override;
  Type get_lut_type() const override { return Type::lut_2d; }
  std::uint32_t get_tiles() const;

 private:
  std::shared_ptr<impl::CLut2DIdentityImpl> impl_;
};

// One-dimensional texture of N texels filled by "kernel_make1DLut".
class CLut1DIdentity : public Function, public CLut {
 public:
  CLut1DIdentity(const void* command_queue, std::uint64_t size, bool wait_until_completed,
                 const std::string& library_path = {});

  std::shared_ptr<TextureHolder>& get_texture() override { return texture_; }
  const std::shared_ptr<TextureHolder>& get_texture() const override { return texture_; }
  std::uint64_t get_lut_size() const override { return size_; }
  Type get_lut_type() const override { return Type::lut_1d; }

 private:
  std::shared_ptr<TextureHolder> texture_;
  std::uint64_t size_ = 0;
};

}  // namespace lumidrex
