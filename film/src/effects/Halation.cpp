/*
 * Renders the halation layer, either through float4 buffers (process_folded) or through work
 * textures, with an observer told of results along the way (process_stages). Both bring the source
 * to a working size, make a dilated mask and a contrast image, put both through the same blur, and
 * blur the contrast image once more with radii and slopes of its own. Both then lay the result
 * over a base made from the source. The textures of the stage way sit in members: process_stages()
 * fills them, setup() binds them for the last pass and release_work_textures() drops them.
 */
#include "lumidrex/film/effects/Halation.h"

#include <algorithm>
#include <cmath>

#include "LightMaps.h"
#include "lumidrex/gpu/BlendKernel.h"
#include "lumidrex/gpu/BufferBlurs.h"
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

// The dilation of the halation mask: 4, 5 or 6 over the range of high; a value from outside
// the range stays a size.
std::uint64_t dilation_size(const states::Halation& options) {
  // A high of 0.5 gives floor(1.5) = 1 and a size of 5, and a high of 1 or more gives 4. The
  // comparison also turns a NaN into 0 steps, and the cap of 1024 keeps the float within what the
  // integer cast can hold.
  const float steps = std::floor((1.0f - remap_parameter(options.exposure.high)) * 3.0f);
  return static_cast<std::uint64_t>(steps > 0.0f ? std::min(steps, 1024.0f) : 0.0f) + 4;
}

// The curves of the blurs' lanes: each lane's slope, offset 1, all four enabled.
ChannelsTransform lane_curves(const math::float4& slope) {
  ChannelsTransform t;
  t.type = QVRT_log_linear;
  t.slope = slope;
  t.offset = math::float4{1.0f, 1.0f, 1.0f, 1.0f};
  t.enabled = {1, 1, 1, 1};
  t.direction = QVRT_Forward;
  return t;
}

std::int32_t flag(bool value) { return value ? 1 : 0; }
}  // namespace

// Allocates buffers and works out settings only: the buffers have no contents to rely on until
// kernel_halation_input, or the mixer's shared kernel_light_input, has run with them bound.
HalationInput halation_input(const void* queue, const states::Halation& options,
                             const std::shared_ptr<TextureHolder>& source) {
  const auto work_desc = working_desc(source->get_desc(), options.basic_size, default_work_pixel_format);
  HalationInput in;
  in.width = static_cast<std::int32_t>(work_desc.width);
  in.height = static_cast<std::int32_t>(work_desc.height);
  in.round = flag(default_work_pixel_format == TextureDesc::PixelFormat::half_float);
  in.smoothness = remap_parameter(options.smoothness);
  in.low = remap_parameter(options.exposure.low);
  in.high = remap_parameter(options.exposure.high);
  const bool same = source->get_width() == work_desc.width && source->get_height() == work_desc.height;
  // The layer's base: the source itself, the source bicubically at the working size, or the
  // second smoothing blend over the source so sampled.
  in.base_mode = in.smoothness != 0.0f ? 2 : same ? 0 : 1;
  in.resampled = texel_buffer(queue, work_desc.width, work_desc.height);
  in.mask = texel_buffer(queue, work_desc.width, work_desc.height);
  // In mode 0 base stays null, and composite_light() takes a null base as the sign to read the
  // source itself.
  if (in.base_mode != 0) in.base = texel_buffer(queue, work_desc.width, work_desc.height);
  return in;
}

std::uint32_t bind_halation_input(CommandEncoder& encoder, const HalationInput& in, std::uint32_t at) {
  encoder.set(in.resampled, at);
  encoder.set(in.mask, at + 1);
  encoder.set(in.base ? in.base : in.resampled, at + 2);
  encoder.set(in.low, at + 3);
  encoder.set(in.high, at + 4);
  encoder.set(in.base_mode, at + 5);
  encoder.set(in.round, at + 6);
  // Seven arguments are bound, so from 6 on this gives 13, where the mixer's shared input pass
  // goes on with bloom's arguments.
  return at + 7;
}

HalationMaps render_halation_maps(const Kernel& owner, const states::Halation& options,
                                  const std::shared_ptr<TextureHolder>& source) {
  const auto in = halation_input(owner.get_command_queue(), options, source);
  run_light_input(owner, "kernel_halation_input", source, in.width, in.height,
                  [&](CommandEncoder& encoder, std::uint32_t at) { bind_halation_input(encoder, in, at); });
  return render_halation_maps(owner, options, in);
}

HalationMaps render_halation_maps(const Kernel& owner, const states::Halation& options, const HalationInput& in) {
  const auto queue = owner.get_command_queue();
  const bool wait = owner.get_wait_completed();
  const auto& library = owner.get_library_path();
  HalationMaps maps;
  maps.width = in.width;
  maps.height = in.height;
  maps.base = in.base;
  const std::int32_t w = in.width, h = in.height, round = in.round;
  const float smoothness = in.smoothness, low = in.low;
  const auto& resampled = in.resampled;
  const auto& mask = in.mask;
  const auto uw = static_cast<std::uint64_t>(w), uh = static_cast<std::uint64_t>(h);
  // work carries rows from a morph pass to the column or smoothing pass right after it and is then
  // overwritten by the next morph pass, so each pair must stay together. blur_input is filled
  // twice, once for each blur.
  const auto work = texel_buffer(queue, uw, uh), blur_input = texel_buffer(queue, uw, uh);
  maps.halation = texel_buffer(queue, uw, uh);
  const CommandEncoder::Size quads = texel_quads(uw, uh);

  // The erosion's row pass (size 1) or the dilation's (in runs), from a buffer into `work`.
  const auto morph_rows = [&](const std::shared_ptr<MemoryHolder>& from, std::int32_t morph_size, std::int32_t op) {
    // The erosions here have size 1 and the dilation is at least 4, so the runs kernel serves the
    // dilation alone. Its items are rounded up in both directions: 1921 x 1080 gives 241 x 270.
    const bool runs = morph_size >= 4;
    Function(queue, runs ? "kernel_morph_row_runs" : "kernel_morph_rows", wait, library)
        .execute([&](CommandEncoder& encoder) {
          encoder.set(from, 0);
          encoder.set(work, 1);
          encoder.set(w, 2);
          encoder.set(w, 3);
          encoder.set(h, 4);
          encoder.set(morph_size, 5);
          encoder.set(op, 6);
          return runs ? CommandEncoder::Size{(uw + 7) / 8, (uh + 3) / 4, 1} : quads;
        });
  };
  const auto smoothing = [&](const std::shared_ptr<MemoryHolder>& base) {
    // The erosion starts from resampled whichever base is given. In the second call that image has
    // been smoothed already, as in process_stages(), where resampled_ is eroded again after its
    // own smoothing.
    morph_rows(resampled, 1, 1);
    Function(queue, "kernel_halation_smoothing", wait, library).execute([&](CommandEncoder& encoder) {
      encoder.set(work, 0);
      encoder.set(base, 1);
      encoder.set(base, 2);
      encoder.set(w, 3);
      encoder.set(h, 4);
      encoder.set(smoothness, 5);
      encoder.set(round, 6);
      return quads;
    });
  };
  // With smoothness 0 the blends give back their base: the erosions would change nothing.
  if (smoothness != 0.0f) smoothing(resampled);

  // The mask dilated; the mask and the contrast image through the same first blur.
  const auto radii = halation_radii(options, static_cast<float>(h));
  // A positive power steepens the first blur's curves and widens the second blur's radii: p = 0.5
  // gives slopes of 9.525 and 6.525 for the first blur, and 1.5 times the first radii for the
  // second.
  const float p = remap_parameter(options.power);
  const float red = 6.35f * (p + 1.0f), green = 4.35f * (p + 1.0f);
  // Red and green appear twice so that one float4 buffer carries two images, the mask and the
  // contrast image, through the blur at the same radii and curves; process_stages() does this with
  // two calls of blur.process().
  const LaneGaussian first(owner, math::float4{radii(0), radii(1), radii(0), radii(1)},
                           lane_curves(math::float4{red, green, red, green}), QVRT_ADDRESS_CLAMP, kBlurAccuracy);
  const LaneGaussian second(owner, math::float4{radii(0) * (p + 1.0f), radii(1) * (p + 1.0f), 0.0f, 0.0f},
                            lane_curves(math::float4{3.35f, 2.35f, 0.0f, 0.0f}), QVRT_ADDRESS_CLAMP, kBlurAccuracy);
  const auto dilation = static_cast<std::int32_t>(dilation_size(options));
  morph_rows(mask, dilation, 0);
  // Finishes the dilation from the rows in work and leaves blur_input ready for the first blur. It
  // therefore gets the curves and the folded flag of `first`, not of `second`.
  Function(queue, "kernel_halation_mask_columns", wait, library).execute([&](CommandEncoder& encoder) {
    encoder.set(work, 0);
    encoder.set(resampled, 1);
    encoder.set(mask, 2);
    encoder.set(blur_input, 3);
    encoder.set(w, 4);
    encoder.set(h, 5);
    encoder.set(dilation, 6);
    encoder.set(low, 7);
    encoder.set(flag(first.folded()), 8);
    encoder.set(round, first.bind_curves(encoder, 9));
    return CommandEncoder::Size{(uw + 3) / 4, (uh + 7) / 8, 1};
  });
  const auto blurred = first.passes(blur_input, w, h);
  // Completes the first blur from what passes() gave and refills blur_input for the second, hence
  // the curves and flag of `second`. `blurred` is bound together with `first`, the blur that made
  // it.
  Function(queue, "kernel_halation_blur1_columns", wait, library).execute([&](CommandEncoder& encoder) {
    auto at = blurred.bind(encoder, 0, first);
    encoder.set(mask, at);
    encoder.set(blur_input, at + 1);
    encoder.set(w, at + 2);
    encoder.set(h, at + 3);
    encoder.set(flag(second.folded()), at + 4);
    encoder.set(round, second.bind_curves(encoder, at + 5));
    return quads;
  });
  const auto halation = second.passes(blur_input, w, h);
  Function(queue, "kernel_halation_blur2_columns", wait, library).execute([&](CommandEncoder& encoder) {
    auto at = halation.bind(encoder, 0, second);
    encoder.set(resampled, at);
    encoder.set(maps.halation, at + 1);
    encoder.set(w, at + 2);
    encoder.set(h, at + 3);
    encoder.set(low, at + 4);
    encoder.set(round, at + 5);
    return quads;
  });
  // Smoothness other than 0 means base_mode 2, so maps.base is set. work is free again by now, its
  // dilation rows having been read by the mask column pass.
  if (smoothness != 0.0f) smoothing(maps.base);
  return maps;
}

math::float2 halation_radii(const states::Halation& halation, float working_height) {
  // Scales the local part from the basic size to the working height; the global part is added
  // unscaled. Working height 500 over basic size 1000 gives k = 0.5, so local diffusion 10,
  // smoothness 0.3 and global diffusion 2 make red 10 * 1.1 * 0.5 + 1.5468 = 7.0468, and a hue of
  // 0.5 makes green 3.5234.
  const float k = working_height / halation.basic_size;
  const float red = remap_parameter(halation.local_diffusion) * (1.0f + remap_parameter(halation.smoothness) / 3.0f) * k +
                    0.7734f * remap_parameter(halation.global_diffusion);
  // A basic size of 0 (or settings from outside the ranges) must not reach the blur as an
  // infinite or negative radius.
  const auto sane = [](float r) { return std::isfinite(r) && r > 0.0f ? r : 0.0f; };
  // Green is checked after the multiplication, since an infinite red times a hue of 0 is NaN,
  // which also becomes 0.
  return math::float2{sane(red), sane(red * remap_parameter(halation.hue))};
}

HalationKernel::HalationKernel(const void* command_queue, const State& state,
                               const std::shared_ptr<TextureHolder>& source,
                               const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                               const std::string& library_path)
    : LightEffectKernel(command_queue, kKernelName, state, source, destination, wait_until_completed,
                        library_path) {}

HalationKernel::~HalationKernel() = default;

const std::shared_ptr<TextureHolder>& HalationKernel::white_mask() {
  // Made on first use and kept, because release_work_textures() leaves it alone: a single white
  // texel does not depend on the source's size.
  if (!white_) {
    TextureDesc one;
    one.width = 1;
    one.height = 1;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    white_ = TextureHolder::Make(get_command_queue(), one, white);
  }
  return white_;
}

// Called when the stage passes end or throw. layer_base_ may be the source itself, so dropping it
// also ends this kernel's hold on the caller's texture through that member.
void HalationKernel::release_work_textures() {
  resampled_.reset();
  halation_.reset();
  halation_mask_.reset();
  layer_base_.reset();
}

void HalationKernel::process_folded(const std::shared_ptr<TextureHolder>& source,
                                    const std::shared_ptr<TextureHolder>& destination) {
  const HalationMaps maps = render_halation_maps(*this, state_.halation_options, source);
  LightComposite composite;
  composite.halation = &maps;
  composite.layer_mask_view = state_.halation_options.mask_view.mode;
  composite_alone(*this, state_, composite, source, destination);
}

void HalationKernel::process_stages() {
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
  notify(observer(), "resampled", resampled_);

  // With smoothness 0 the blends give back their base: the erosions would change nothing.
  const float smoothness = remap_parameter(options.smoothness);
  if (smoothness != 0.0f) {
    // halation_ serves as scratch here; nothing needs the eroded image after the blend, and the
    // contrast pass overwrites it later.
    ErodeKernel(queue, resampled_, halation_, 1, 1, wait, library).process();
    notify(observer(), "eroded", halation_);
    smoothing_blend(queue, white_mask(), smoothness, resampled_, halation_, resampled_);
    notify(observer(), "smoothed", resampled_);
  }

  // The mask is taken from the full-size source, not from resampled_, so the smoothing above does
  // not reach it.
  low_high_pass(*this, "kernel_halation_mask", options, source, halation_mask_);
  notify(observer(), "mask", halation_mask_);
  DilateKernel(queue, halation_mask_, halation_mask_, dilation_size(options), 1, wait, library).process();
  notify(observer(), "dilated", halation_mask_);

  const auto radii = halation_radii(options, static_cast<float>(resampled_->get_height()));
  const float p = remap_parameter(options.power);
  {
    // One blur object does all three blurs. The mask and the contrast image need the same curves
    // and radii, so set_transform() and set_radius() may change them only after both are done.
    GaussianBlur blur(queue, resampled_, halation_, math::float4{radii(0), radii(1), 0.0f, 0.0f},
                      log_linear(6.35f * (p + 1.0f), 4.35f * (p + 1.0f), 4.0f), QVRT_ADDRESS_CLAMP, kBlurAccuracy,
                      wait, library);
    blur.process(halation_mask_, halation_mask_);
    notify(observer(), "mask_blurred", halation_mask_);
    low_high_pass(*this, "kernel_halation_contrast", options, resampled_, halation_);
    notify(observer(), "contrast", halation_);
    blur.process(halation_, halation_);
    notify(observer(), "contrast_blurred", halation_);
    blur.set_transform(log_linear(3.35f, 2.35f, 1.0f));
    blur.set_radius(math::float4{radii(0) * (p + 1.0f), radii(1) * (p + 1.0f), 0.0f, 0.0f});
    blur.process(halation_, halation_);
    notify(observer(), "halation", halation_);
  }

  if (smoothness != 0.0f) {
    // resampled_ may be overwritten from here on, since the contrast pass that reads it has run.
    // The overlay is its eroded image, the base this time is the source, and the blend writes back
    // into the overlay's texture.
    ErodeKernel(queue, resampled_, resampled_, 1, 1, wait, library).process();
    smoothing_blend(queue, white_mask(), smoothness, source, resampled_, resampled_);
    layer_base_ = resampled_;
  } else if (same_size(*source, *resampled_)) {
    layer_base_ = source;  // the blend's bicubic read of an equal size is the texel itself
  } else {
    ResampleKernel(queue, source, resampled_, QVRT_Bicubic, wait, library).process();
    layer_base_ = resampled_;
  }
  notify(observer(), "layer_base", layer_base_);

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
  // Falls as the power rises: 1 when p equals out_min, 0.5 when p is one above it.
  encoder.set(1.0f / (p - power.out_min + 1.0f), 11);
  encoder.set(remap_parameter(options.blue_compensation), 12);
  encoder.set(p, 13);
  bind_overscan_mask(encoder, 14, get_command_queue());
}

}  // namespace lumidrex
