/*
 * Builds identity lookup tables, in which an entry's colour equals its own position, as Hald, 3D,
 * 2D and 1D textures. The work happens in the constructors: the Hald image is computed on the CPU
 * through a mapped image, while the other tables are filled by a kernel launched through execute.
 * The 3D and 2D tables draw their textures from the shared pool and keep them in a shared state
 * struct; the Hald and 1D tables create theirs directly. Side lengths of the two tiled layouts
 * derive from level_of, so size, level and texture dimensions have to stay in step.
 */
#include "lumidrex/gpu/CLutIdentity.h"

#include <cmath>

#include "lumidrex/core/Parallel.h"
#include "lumidrex/core/Vector.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex {
namespace impl {

// Held through a shared pointer and handed out by reference: CLutTransform stores its converted
// texture here through get_texture(), while size stays the one requested at construction.
struct CLut3DIdentityImpl {
  std::uint64_t size = 0;
  std::shared_ptr<TextureHolder> texture;
};

struct CLut2DIdentityImpl {
  std::shared_ptr<TextureHolder> texture;
  // The level_of value of size; the side of the image is its cube, and the kernel receives it as
  // an argument.
  std::uint32_t tiles = 0;
  std::uint64_t size = 0;
};

}  // namespace impl

namespace {

// Bound as argument 1 of the 1D, 2D and 3D kernels alike, so a change here reaches those three
// tables but not the Hald image, which is computed without a kernel.
const math::float2 kNoCompression{1.0f, 0.0f};

// floor(sqrt(size)) in single precision.
std::uint32_t level_of(std::uint64_t size) {
  // The cast truncates: 64 gives 8, while a non-square 50 gives 7 (from 7.07).
  return static_cast<std::uint32_t>(std::sqrt(static_cast<float>(size)));
}

// Lets the constructors that take a bare size delegate to those taking options. The pixel format
// is looked up by texture type when the call is made, so a later change of the default does not
// touch existing tables.
CLut::Options options_of(std::uint64_t size, TextureDesc::Type type) {
  return CLut::Options{size, default_pixel_format[static_cast<std::size_t>(type)]};
}

}  // namespace

// The image is square with a side of level cubed. Size 64 has level 8 and side 512, and 512 x 512
// = 262144 is exactly 64 cubed, one texel per entry.
CLutHaldIdentity::CLutHaldIdentity(const void* command_queue, std::uint32_t size, bool wait_until_completed)
    : Command(command_queue, wait_until_completed), level_(level_of(size)), size_(size) {
  // Widened to 64 bits so that n * n and the texel counter below are not computed in 32 bits.
  const std::uint64_t n = size;
  const std::uint64_t side = std::uint64_t{level_} * level_ * level_;
  TextureDesc desc;
  desc.width = side;
  desc.height = side;
  desc.depth = 1;
  desc.channels = 4;
  desc.pixel_format = TextureDesc::PixelFormat::float32;
  desc.type = TextureDesc::Type::texture2d;
  desc.mem_flags = TextureDesc::kReadWrite;
  texture_ = TextureHolder::Make(command_queue, desc);
  // A size of 0 gives side 0. OpenCL rejects mapping an empty region, so the constructor ends here
  // with a texture of zero extent.
  if (side == 0) return;

  // Texel t holds entry t (r fastest, then g, then b); L^2 <= size, so the entries always cover
  // the image (a non-square size leaves some unused). Written in place through a mapping, rows
  // in parallel: a Hald 256 has 16.7 million entries.
  auto* queue = static_cast<cl_command_queue>(const_cast<void*>(command_queue));
  auto* image = static_cast<cl_mem>(texture_->get_memory());
  const std::size_t origin[3] = {0, 0, 0};
  const std::size_t region[3] = {side, side, 1};
  std::size_t pitch = 0;
  cl_int status = CL_SUCCESS;
  // The map is blocking, so the pointer is usable on return. The invalidate flag discards the old
  // contents, which obliges the loop below to write the whole region; a texel left out would be
  // undefined.
  auto* mapped = static_cast<unsigned char*>(clEnqueueMapImage(queue, image, CL_TRUE, CL_MAP_WRITE_INVALIDATE_REGION,
                                                                origin, region, &pitch, nullptr, 0, nullptr, nullptr,
                                                                &status));
  if (status != CL_SUCCESS || !mapped) throw texture::memory_exception("Unable to map the Hald identity texture");
  // Dividing by size - 1 puts the last index at exactly 1.0: for size 64, indices 0 to 63 become
  // 0.0 to 1.0.
  const float last = static_cast<float>(size) - 1.0f;
  const auto fill_rows = [&](std::uint64_t first, std::uint64_t end) {
    for (std::uint64_t y = first; y < end; ++y) {
      // Rows are located by the pitch the driver returned, in bytes, since it may exceed side *
      // 16. This also lets a share begin at any row without knowing about the others.
      auto* out = reinterpret_cast<float*>(mapped + y * pitch);
      for (std::uint64_t t = y * side; t < (y + 1) * side; ++t, out += 4) {
        // With size 64, texel 4161 gives r = 4161 % 64 = 1, g = 65 % 64 = 1 and b = 4161 / 4096 =
        // 1, so it holds 1/63 in the three colours.
        out[0] = static_cast<float>(t % n) / last;
        out[1] = static_cast<float>(t / n % n) / last;
        // Blue needs no modulo: t stays below side squared, which is at most n cubed, so the
        // quotient is below n.
        out[2] = static_cast<float>(t / (n * n)) / last;
        out[3] = 1.0f;
      }
    }
  };
  // Rows must be complete when this returns, because the unmap that follows ends the validity of
  // the mapped pointer.
  parallel_shares(side, fill_rows);
  status = clEnqueueUnmapMemObject(queue, image, mapped, 0, nullptr, nullptr);
  if (status != CL_SUCCESS) throw texture::memory_exception("Unable to unmap the Hald identity texture");
}

// Takes a cube texture from the pool and launches the kernel that fills it, so the table exists as
// soon as an object is constructed and no separate process call is needed.
CLut3DIdentity::CLut3DIdentity(const void* command_queue, const CLut::Options& options, bool wait_until_completed,
                               const std::string& library_path)
    : Function(command_queue, "kernel_make3DLut", wait_until_completed, library_path),
      impl_(std::make_shared<impl::CLut3DIdentityImpl>()) {
  impl_->size = options.size;
  TextureDesc desc;
  desc.width = options.size;
  desc.height = options.size;
  desc.depth = options.size;
  desc.channels = 4;
  desc.pixel_format = options.pixel_format;
  desc.type = TextureDesc::Type::texture3d;
  desc.mem_flags = TextureDesc::kReadWrite;
  impl_->texture = TexturePool::shared().texture(command_queue, desc);
  const auto texture = impl_->texture;
  // The callback binds the arguments and returns the launch grid, here one item per texel: 33 x 33
  // x 33 for a size of 33.
  execute([&](CommandEncoder& encoder) {
    encoder.set(texture, 0);
    encoder.set(kNoCompression, 1);
    return CommandEncoder::Size{texture->get_width(), texture->get_height(), texture->get_depth()};
  });
}

CLut3DIdentity::CLut3DIdentity(const void* command_queue, std::uint64_t size, bool wait_until_completed,
                               const std::string& library_path)
    : CLut3DIdentity(command_queue, options_of(size, TextureDesc::Type::texture3d), wait_until_completed,
                     library_path) {}

// Returns the stored pointer itself, so assigning through it replaces the table's texture for
// whoever shares this state.
std::shared_ptr<TextureHolder>& CLut3DIdentity::get_texture() { return impl_->texture; }
const std::shared_ptr<TextureHolder>& CLut3DIdentity::get_texture() const { return impl_->texture; }
std::uint64_t CLut3DIdentity::get_lut_size() const { return impl_->size; }

CLut2DIdentity::CLut2DIdentity(const void* command_queue, const CLut::Options& options, bool wait_until_completed,
                               const std::string& library_path)
    : Function(command_queue, "kernel_make2DLut", wait_until_completed, library_path),
      impl_(std::make_shared<impl::CLut2DIdentityImpl>()) {
  impl_->size = options.size;
  impl_->tiles = level_of(options.size);
  // One factor is widened first so the product is formed in 64 bits. Size 64 gives 8 tiles and a
  // side of 512.
  const std::uint64_t side = std::uint64_t{impl_->tiles} * impl_->tiles * impl_->tiles;
  TextureDesc desc;
  desc.width = side;
  desc.height = side;
  desc.depth = 1;
  desc.channels = 4;
  desc.pixel_format = options.pixel_format;
  desc.type = TextureDesc::Type::texture2d;
  desc.mem_flags = TextureDesc::kReadWrite;
  impl_->texture = TexturePool::shared().texture(command_queue, desc);
  const auto texture = impl_->texture;
  const std::uint32_t tiles = impl_->tiles;
  execute([&](CommandEncoder& encoder) {
    encoder.set(texture, 0);
    encoder.set(kNoCompression, 1);
    // The tile count goes along as a third argument, which the 3D and 1D kernels do not have.
    encoder.set(tiles, 2);
    return CommandEncoder::Size{texture->get_width(), texture->get_height(), 1};
  });
}

CLut2DIdentity::CLut2DIdentity(const void* command_queue, std::uint64_t size, bool wait_until_completed,
                               const std::string& library_path)
    : CLut2DIdentity(command_queue, options_of(size, TextureDesc::Type::texture2d), wait_until_completed,
                     library_path) {}

std::shared_ptr<TextureHolder>& CLut2DIdentity::get_texture() { return impl_->texture; }
const std::shared_ptr<TextureHolder>& CLut2DIdentity::get_texture() const { return impl_->texture; }
std::uint64_t CLut2DIdentity::get_lut_size() const { return impl_->size; }
std::uint32_t CLut2DIdentity::get_tiles() const { return impl_->tiles; }

CLut1DIdentity::CLut1DIdentity(const void* command_queue, std::uint64_t size, bool wait_until_completed,
                               const std::string& library_path)
    : Function(command_queue, "kernel_make1DLut", wait_until_completed, library_path), size_(size) {
  // A height and depth of 1 make make_texture choose a 1D texture in the default format for that
  // type, so this constructor takes no options.
  texture_ = make_texture(size, 1, 1);
  const auto texture = texture_;
  execute([&](CommandEncoder& encoder) {
    encoder.set(texture, 0);
    encoder.set(kNoCompression, 1);
    return CommandEncoder::Size{texture->get_width(), 1, 1};
  });
}

}  // namespace lumidrex
