/*
 * Converts the picture between stream colour spaces in the chosen direction, using a cached 3D
 * table together with the colour space's function parameters and matrices. Setup binds the same
 * set of slots in every case and tells the kernel through flags which parts apply.
 */
#include "lumidrex/film/effects/StreamTransform.h"

#include "lumidrex/film/StreamLutCache.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_stream_transform_ext";
}

StreamTransform::StreamTransform(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                                 const std::shared_ptr<TextureHolder>& destination,
                                 const StreamColorSpace& color_space, QVRT_TransformDirection direction, float impact,
                                 bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, kKernelName, source, destination, wait_until_completed, library_path),
      color_space_(color_space),
      direction_(direction),
      impact_(impact) {
  set_reads_own_texel_only(true);
}

StreamTransform::~StreamTransform() = default;

void StreamTransform::setup(CommandEncoder& encoder) {
  const auto lut = StreamLutCache::instance().get(get_command_queue(), color_space_, direction_);
  const auto& tables = color_space_.transform_lut;
  // The identity flag switches the table off for the forward direction only; the inverse still
  // uses its table if one is present.
  const bool forward_off = direction_ == QVRT_Forward && tables.is_identity;
  const bool lut_enabled = lut && !forward_off && StreamLutCache::table_of(color_space_, direction_).present;
  if (lut) {
    encoder.set(lut->get_texture(), 2);
  } else {
    // Slot 2 needs a 3D texture even without a table, so a 1x1x1 one is made once and kept for
    // later setups. lut_enabled is false in that case.
    if (!placeholder_) {
      TextureDesc desc;
      desc.width = desc.height = desc.depth = 1;
      desc.pixel_format = TextureDesc::PixelFormat::float32;
      desc.type = TextureDesc::Type::texture3d;
      placeholder_ = TexturePool::shared().texture(get_command_queue(), desc, true);
    }
    encoder.set(placeholder_, 2);
  }
  const auto& params = color_space_.transform_func.cs_params;
  encoder.set(&params.gamma, sizeof params.gamma, 3);
  encoder.set(&params.log, sizeof params.log, 4);
  encoder.set(color_space_.transform_func.cs_forward_matrix, 5);
  encoder.set(color_space_.transform_func.cs_inverse_matrix, 6);
  encoder.set(static_cast<std::int32_t>(direction_), 7);
  encoder.set(lut_enabled, 8);
  // The flag is inverted here: the kernel receives true when the function is not an identity.
  encoder.set(color_space_.transform_func.is_identity == 0, 9);
  encoder.set(impact_, 10);
}

}  // namespace lumidrex
