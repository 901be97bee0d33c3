/*
 * Recolours the frame from a palette and can add a legend. With the scale on, the base overlay
 * first draws the gradient into the destination, the palette pass then recolours picture and
 * gradient together in place, and the scale overlay goes on last, so the palette does not touch
 * it. With the scale off, the palette pass alone goes from source to destination.
 */
#include "lumidrex/film/effects/FalseColors.h"

#include <vector>

#include "lumidrex/film/overlay/ImageCache.h"
#include "lumidrex/state/LookConstants.h"
#include "lumidrex/state/PipelineSettings.h"

namespace lumidrex {
namespace {

constexpr const char* kPassName = "kernel_falseColor";
constexpr int kBicubic = 1;

// The legend's mirroring, fixed when a kernel is built.
OverlayKernel::Options legend_options() {
  const int type = false_colors_overlay_type();
  // Types other than these two leave both flags off.
  return {1.0f, type == 999, type == 1000};
}

const std::vector<float>& palette_values() {
  // The list is made once, so the buffer's contents, its byte size and the level count all come
  // from the same values.
  static const std::vector<float> values = false_color_palette_values();
  return values;
}

// Lets a sub-kernel go of the frame's textures (they are the chain's work textures).
void release(Kernel& kernel) {
  kernel.set_source(nullptr);
  kernel.set_destination(nullptr);
}

}  // namespace

// The palette is a flat list of float triples, hence the division by 3: 768 floats would give 256
// levels. Both sub-kernels work in place on the destination.
FalseColorsKernel::FalseColorsKernel(const void* command_queue, const Options& options,
                                     const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                     const std::string& library_path)
    : OverlayKernel(command_queue, source, destination, nullptr, legend_options(), kBicubic, wait_until_completed,
                    library_path),
      palette_(MemoryHolder::Make(command_queue, palette_values().data(), palette_values().size() * sizeof(float),
                                  TextureDesc::kReadOnly)),
      levels_(static_cast<int>(palette_values().size() / 3)),
      false_color_pass_(std::make_shared<Kernel>(command_queue, kPassName, destination, destination,
                                                 wait_until_completed, library_path)),
      scale_overlay_(std::make_shared<OverlayKernel>(command_queue, destination, destination, nullptr,
                                                     get_overlay_options(), kBicubic, wait_until_completed,
                                                     library_path)),
      options_(options) {
  false_color_pass_->set_reads_own_texel_only(true);
  false_color_pass_->set_writes_every_texel(true);
  false_color_pass_->encode_handler = [this](CommandEncoder& encoder) {
    encoder.set(palette_, 2);
    encoder.set(static_cast<std::int32_t>(levels_), 3);
    return CommandEncoder::Size{};  // the pass launches over its destination
  };
  // The base constructor cannot reach this class's override, so the call is repeated here to take
  // the legend, once options_ is initialised.
  if (destination) FalseColorsKernel::set_destination(destination);
}

FalseColorsKernel::FalseColorsKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                     const std::string& library_path)
    : FalseColorsKernel(command_queue, Options{}, source, destination, wait_until_completed, library_path) {}

FalseColorsKernel::~FalseColorsKernel() = default;

void FalseColorsKernel::set_destination(const std::shared_ptr<TextureHolder>& destination) {
  OverlayKernel::set_destination(destination);
  if (destination && options_.scale_enabled) take_legend(destination);
}

void FalseColorsKernel::take_legend(const std::shared_ptr<TextureHolder>& destination) {
  // The legend images are chosen by the destination's resolution, so they are taken again whenever
  // the destination is set. The gradient goes to this kernel and the scale to scale_overlay_.
  const int resolution = overlay::overlay_resolution(destination);
  set_overlay(overlay::false_color_gradient_image::instance().get(get_command_queue(), resolution));
  scale_overlay_->set_overlay(overlay::false_color_scale_image::instance().get(get_command_queue(), resolution));
}

void FalseColorsKernel::process() {
  // A destructor does the release, so the sub-kernels drop the frame's textures on the early
  // return and on an exception too.
  struct Release {
    FalseColorsKernel& k;
    ~Release() {
      release(*k.false_color_pass_);
      release(*k.scale_overlay_);
    }
  } released{*this};
  if (!options_.scale_enabled) {
    false_color_pass_->process(get_source(), get_destination());
    return;
  }
  const auto& destination = get_destination();
  if (destination && !get_overlay()) take_legend(destination);  // the legend was off until now
  OverlayKernel::process();
  // From here on the passes read the destination, since it already holds the source with the
  // gradient drawn in.
  false_color_pass_->process(destination, destination);
  scale_overlay_->process(destination, destination);
}

}  // namespace lumidrex
