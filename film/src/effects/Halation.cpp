#include "lumidrex/film/effects/Halation.h"

#include <algorithm>
#include <cmath>

#include "lumidrex/gpu/BlendKernel.h"
#include "lumidrex/gpu/GaussianBlur.h"
#include "lumidrex/gpu/MorphKernel.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_halation_layer";
constexpr float kBlurAccuracy = 1e-8f;

// Log-linear curves on red and green around the blur: bright values spread further.
ChannelsTransform log_linear(float red, float green, float blue) {
  ChannelsTransform t;
  t.type = QVRT_log_linear;
  t.slope = math::float4{red, green, blue, 0.0f};
  t.offset = math::float4{1.0f, 1.0f, 1.0f, 0.0f};
  t.enabled = {1, 1, 0, 0};
  t.direction = QVRT_Forward;
  return t;
}

// kernel_halation_mask or kernel_halation_contrast from source into destination.
void low_high_pass(const Kernel& owner, const std::string& name, const states::Halation& options,
                   const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination) {
  Kernel pass(owner.get_command_queue(), name, source, destination, owner.get_wait_completed(),
              owner.get_library_path());
  pass.encode_handler = [&options](CommandEncoder& encoder) {
    encoder.set(remap_parameter(options.exposure.low), 2);
    encoder.set(remap_parameter(options.exposure.high), 3);
    return CommandEncoder::Size{};
  };
  pass.process();
}

// The smoothing blend: the overlay over the base (sampled bicubically at the destination's
// size) by the opacity, in the normal mode; the library's default wait flag, embedded program.
void smoothing_blend(const void* queue, const std::shared_ptr<TextureHolder>& white, float opacity,
                     const std::shared_ptr<TextureHolder>& base, const std::shared_ptr<TextureHolder>& overlay,
                     const std::shared_ptr<TextureHolder>& destination) {
  BlendKernel(queue, base, destination, overlay, white, opacity, QVRT_Normal, QVRT_Bicubic,
              default_wait_until_completed)
      .process();
}

bool same_size(const TextureHolder& a, const TextureHolder& b) {
  return a.get_width() == b.get_width() && a.get_height() == b.get_height();
}
}  // namespace

math::float2 halation_radii(const states::Halation& halation, float working_height) {
  const float k = working_height / halation.basic_size;
  const float red = remap_parameter(halation.local_diffusion) * (1.0f + remap_parameter(halation.smoothness) / 3.0f) * k +
                    0.7734f * remap_parameter(halation.global_diffusion);
  // A basic size of 0 (or settings from outside the ranges) must not reach the blur as an
  // infinite or negative radius.
  const auto sane = [](float r) { return std::isfinite(r) && r > 0.0f ? r : 0.0f; };
  return math::float2{sane(red), sane(red * remap_parameter(halation.hue))};
}

HalationKernel::HalationKernel(const void* command_queue, const State& state,
                               const std::shared_ptr<TextureHolder>& source,
                               const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                               const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path),
      OverscanMask() {
  // The layer reads the texture it writes, if any, at its own pixel only.
  set_reads_own_texel_only(true);
}

HalationKernel::~HalationKernel() = default;

const std::shared_ptr<TextureHolder>& HalationKernel::white_mask() {
  if (!white_) {
    TextureDesc one;
    one.width = 1;
    one.height = 1;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    white_ = TextureHolder::Make(get_command_queue(), one, white);
  }
  return white_;
}

void HalationKernel::release_work_textures() {
  resampled_.reset();
  halation_.reset();
  halation_mask_.reset();
  layer_base_.reset();
}

void HalationKernel::process() {
  struct Release {
    HalationKernel& kernel;
    ~Release() { kernel.release_work_textures(); }
  } release{*this};

  const auto source = get_source();
  const auto queue = get_command_queue();
  const bool wait = get_wait_completed();
  const auto& library = get_library_path();
  const auto& options = state_.halation_options;
  if (source) {
    const auto desc = working_desc(source->get_desc(), options.basic_size, default_work_pixel_format);
    auto& pool = TexturePool::shared();
    resampled_ = pool.texture(queue, desc);
    halation_ = pool.texture(queue, desc);
    halation_mask_ = pool.texture(queue, desc);
  }
  ResampleKernel(queue, source, resampled_, QVRT_Bilinear, wait, library).process();
  notify(observer_, "resampled", resampled_);

  // With smoothness 0 the blends give back their base: the erosions would change nothing.
  const float smoothness = remap_parameter(options.smoothness);
  if (smoothness != 0.0f) {
    ErodeKernel(queue, resampled_, halation_, 1, 1, wait, library).process();
    notify(observer_, "eroded", halation_);
    smoothing_blend(queue, white_mask(), smoothness, resampled_, halation_, resampled_);
    notify(observer_, "smoothed", resampled_);
  }

  low_high_pass(*this, "kernel_halation_mask", options, source, halation_mask_);
  notify(observer_, "mask", halation_mask_);
  // 4, 5 or 6 over the range of high; a value from outside the range stays a size.
  const float steps = std::floor((1.0f - remap_parameter(options.exposure.high)) * 3.0f);
  const auto dilation = static_cast<std::uint64_t>(steps > 0.0f ? std::min(steps, 1024.0f) : 0.0f) + 4;
  DilateKernel(queue, halation_mask_, halation_mask_, dilation, 1, wait, library).process();
  notify(observer_, "dilated", halation_mask_);

  const auto radii = halation_radii(options, static_cast<float>(resampled_->get_height()));
  const float p = remap_parameter(options.power);
  {
    GaussianBlur blur(queue, resampled_, halation_, math::float4{radii(0), radii(1), 0.0f, 0.0f},
                      log_linear(6.35f * (p + 1.0f), 4.35f * (p + 1.0f), 4.0f), QVRT_ADDRESS_CLAMP, kBlurAccuracy,
                      wait, library);
    blur.process(halation_mask_, halation_mask_);
    notify(observer_, "mask_blurred", halation_mask_);
    low_high_pass(*this, "kernel_halation_contrast", options, resampled_, halation_);
    notify(observer_, "contrast", halation_);
    blur.process(halation_, halation_);
    notify(observer_, "contrast_blurred", halation_);
    blur.set_transform(log_linear(3.35f, 2.35f, 1.0f));
    blur.set_radius(math::float4{radii(0) * (p + 1.0f), radii(1) * (p + 1.0f), 0.0f, 0.0f});
    blur.process(halation_, halation_);
    notify(observer_, "halation", halation_);
  }

  if (smoothness != 0.0f) {
    ErodeKernel(queue, resampled_, resampled_, 1, 1, wait, library).process();
    smoothing_blend(queue, white_mask(), smoothness, source, resampled_, resampled_);
    layer_base_ = resampled_;
  } else if (same_size(*source, *resampled_)) {
    layer_base_ = source;  // the blend's bicubic read of an equal size is the texel itself
  } else {
    ResampleKernel(queue, source, resampled_, QVRT_Bicubic, wait, library).process();
    layer_base_ = resampled_;
  }
  notify(observer_, "layer_base", layer_base_);

  StateKernel::process();
}

void HalationKernel::setup(CommandEncoder& encoder) {
  const auto& options = state_.halation_options;
  const auto& power = options.power;
  const float p = remap_parameter(power);
  encoder.set(layer_base_, 2);
  encoder.set(halation_, 3);
  encoder.set(halation_mask_, 4);
  encoder.set(options.mask_view.mode, 5);
  encoder.set(remap_parameter(options.opacity), 6);
  encoder.set(remap_parameter(options.exposure.threshold), 7);
  encoder.set(remap_parameter(options.exposure.low), 8);
  encoder.set(remap_parameter(options.exposure.high), 9);
  encoder.set(remap_parameter(options.global_diffusion), 10);
  encoder.set(1.0f / (p - power.out_min + 1.0f), 11);
  encoder.set(remap_parameter(options.blue_compensation), 12);
  encoder.set(p, 13);
  bind_overscan_mask(encoder, 14, get_command_queue());
}

}  // namespace lumidrex
