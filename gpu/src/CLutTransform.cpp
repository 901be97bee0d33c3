/*
 * Converts a lookup table of one layout into another by running a kernel chosen from the source
 * and target types. The constructor does the whole job: it creates an identity table of the target
 * type, turns a Hald source into a temporary cube, runs the conversion and stores the result as
 * the target's texture. CLutHaldTo3DTransform supplies that cube and CLutTransformFunction
 * performs the final launch. Afterwards get_texture hands out the converted table, or an empty
 * pointer if the pair of types is not supported.
 */
#include "lumidrex/gpu/CLutTransform.h"

#include <stdexcept>

#include "lumidrex/core/Error.h"
#include "lumidrex/gpu/CLutIdentity.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {

// Kernel by source type (rows: 1D, 2D, 3D, Hald) and target type (columns: 1D, 2D, 3D).
constexpr const char* kConversionKernels[4][3] = {
    {"kernel_resample1DLut_to_1DLut", "kernel_convert1DLut_to_2DLut", "kernel_convert1DLut_to_3DLut"},
    {"kernel_convert2DLut_to_1DLut", "kernel_resample2DLut_to_2DLut", "kernel_convert2DLut_to_3DLut"},
    {"kernel_convert3DLut_to_1DLut", "kernel_convert3DLut_to_2DLut", "kernel_resample3DLut_to_3DLut"},
    {"kernel_convert3DLut_to_1DLut", "kernel_convert3DLut_to_2DLut", "kernel_resample3DLut_to_3DLut"},
};

}  // namespace

// A size of 0 means keeping the source's size; any other value resamples to that size.
CLutTransform::CLutTransform(const void* command_queue, const CLut& source, CLut::Type type, std::size_t size,
                             const StreamColorSpace& /*color_space*/, QVRT_TransformDirection /*direction*/,
                             bool /*wait_until_completed*/, const std::string& library_path)
    : size_(size == 0 ? source.get_lut_size() : size), type_(type) {
  const auto source_type = static_cast<std::uint32_t>(source.get_lut_type());
  const auto target_type = static_cast<std::uint32_t>(type);
  // The table has four source rows but three target columns, so a Hald target ends here. The
  // object then has no target and get_texture returns no_texture_. This test comes before the
  // texture check, so an unsupported pair returns instead of throwing.
  if (source_type > 3 || target_type > 2) return;
  if (!source.get_texture()) throw std::invalid_argument(format_error("LUT has no texture to convert"));

  // The Hald row repeats the names of the 3D row, because a Hald source has become a cube by the
  // time the kernel runs.
  kernel_name_ = kConversionKernels[source_type][target_type];
  const bool wait = default_wait_until_completed;
  // The identity fixes the type, extent and pixel format of the result, since the conversion
  // copies its texture description from it.
  switch (type) {
    case Type::lut_1d: target_ = std::make_shared<CLut1DIdentity>(command_queue, size_, wait, std::string()); break;
    case Type::lut_2d: target_ = std::make_shared<CLut2DIdentity>(command_queue, size_, wait, std::string()); break;
    default: target_ = std::make_shared<CLut3DIdentity>(command_queue, size_, wait, std::string()); break;
  }

  // Points at whichever table the kernel will read. For a Hald source that is intermediate_, which
  // therefore has to stay alive until the conversion is done.
  const CLut* from = &source;
  if (source.get_lut_type() == Type::hald) {
    intermediate_ = std::make_shared<CLutHaldTo3DTransform>(command_queue, source);
    from = intermediate_.get();
  }
  if (target_ && target_->get_texture()) {
    // Launched with the wait flag set to true, whatever the global default says; the intermediate
    // cube is released right after this block.
    const CLutTransformFunction conversion(command_queue, kernel_name_, from->get_texture(), target_->get_texture(),
                                           true, library_path);
    // Assigns through the returned reference, so the target keeps its type and size but now holds
    // the converted texture instead of the identity.
    target_->get_texture() = conversion.get_result();
  }
  intermediate_.reset();
}

// Both overloads return a reference, which is why an empty member stands in when there is no
// target.
std::shared_ptr<TextureHolder>& CLutTransform::get_texture() {
  return target_ ? target_->get_texture() : no_texture_;
}

const std::shared_ptr<TextureHolder>& CLutTransform::get_texture() const {
  return target_ ? target_->get_texture() : no_texture_;
}

// Unpacks a Hald image into a 3D cube of the same size, after checking that the source can supply
// it.
CLutHaldTo3DTransform::CLutHaldTo3DTransform(const void* command_queue, const CLut& source)
    : size_(source.get_lut_size()) {
  const auto& hald = source.get_texture();
  if (!hald) throw std::runtime_error(format_error("Hald LUT has no texture"));
  // Size 64 needs 262144 entries, which a 512 x 512 image holds exactly. An image with more texels
  // than that passes too; one with fewer, or in another pixel format, is refused.
  const std::uint64_t entries = size_ * size_ * size_;
  if (hald->get_pixel_format() != TextureDesc::PixelFormat::float32 ||
      hald->get_width() * hald->get_height() * hald->get_depth() < entries) {
    throw std::runtime_error(
        format_error("Hald LUT of size %llu is not a float RGBA image of its entries",
                     static_cast<unsigned long long>(size_)));
  }
  TextureDesc desc;
  desc.width = size_;
  desc.height = size_;
  desc.depth = size_;
  desc.channels = 4;
  desc.pixel_format = TextureDesc::PixelFormat::float32;
  desc.type = TextureDesc::Type::texture3d;
  desc.mem_flags = TextureDesc::kReadWrite;
  // A work texture: the cube lives only until the conversion that reads it is queued.
  texture_ = TexturePool::shared().texture(command_queue, desc);
  const auto& cube = texture_;
  // Launched with the wait flag false: the conversion that reads the cube goes to the same command
  // queue afterwards. The grid follows the cube, so one item produces one entry.
  Function(command_queue, "kernel_hald_to_3DLut", false).execute([&](CommandEncoder& encoder) {
    encoder.set(hald, 0);
    encoder.set(cube, 1);
    return CommandEncoder::Size{cube->get_width(), cube->get_height(), cube->get_depth()};
  });
}

// Despite its name, destination does not receive the result: it is bound as argument 0 and sets
// the grid, while the output goes to a fresh pooled texture of the same description. Callers have
// to fetch that through get_result().
CLutTransformFunction::CLutTransformFunction(const void* command_queue, const std::string& kernel_name,
                                             const std::shared_ptr<TextureHolder>& source,
                                             const std::shared_ptr<TextureHolder>& destination,
                                             bool wait_until_completed, const std::string& library_path)
    : Function(command_queue, kernel_name, wait_until_completed, library_path) {
  TextureDesc desc = destination->get_desc();
  // The copied description would otherwise carry the destination's label over to a different
  // texture.
  desc.label.clear();
  result_ = TexturePool::shared().texture(command_queue, desc);
  execute([&](CommandEncoder& encoder) {
    encoder.set(destination, 0);
    encoder.set(result_, 1);
    encoder.set(source, 2);
    return CommandEncoder::Size{destination->get_width(), destination->get_height(), destination->get_depth()};
  });
}

}  // namespace lumidrex
