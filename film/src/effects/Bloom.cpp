/*
 * Renders a bloom at a working size derived from the source and the basic_size setting, then
 * blends it with the frame. Two routes follow the same chain: process_stages runs it on textures,
 * one kernel after another, and process_folded runs it on buffers through render_bloom_maps, where
 * passes take over several steps. The chain makes a working copy, its edge map, a thresholded
 * emission held back by a blurred inverse mask, and a glow blurred from the emission near the
 * edges. The working copy is overwritten with that masked emission, so the edge map and the
 * threshold must be taken from it first.
 */
#include "lumidrex/film/effects/Bloom.h"

#include <stdexcept>

#include "LightMaps.h"
#include "lumidrex/gpu/BufferBlurs.h"
#include "lumidrex/gpu/EdgesDetector.h"
#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/state/RangeHelpers.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_glowBlender";

// Both routes take their detector settings from here, which keeps their edge maps in step. Only
// the detail value is remapped; the radii and the strength are passed on as stored.
EdgesDetector::Options edge_options(const states::Bloom& bloom) {
  EdgesDetector::Options edges;
  edges.detail = remap_parameter(bloom.edges_mask.details_radius);
  edges.blur_radius = bloom.edges_mask.edge_radius;
  edges.radius = bloom.edges_mask.edge_width;
  edges.edge_strength = bloom.edges_mask.edge_strength;
  return edges;
}
}  // namespace

// Sizes and allocates the buffers and derives the threshold settings, but runs no pass. The three
// buffers get their contents from the pass that binds them with bind_bloom_input, which has to run
// before render_bloom_maps reads them.
BloomInput bloom_input(const void* queue, const states::Bloom& bloom, const std::shared_ptr<TextureHolder>& source) {
  const auto work_desc = working_desc(source->get_desc(), bloom.basic_size, default_work_pixel_format);
  BloomInput in;
  in.width = static_cast<std::int32_t>(work_desc.width);
  in.height = static_cast<std::int32_t>(work_desc.height);
  // The stage passes' work textures: the working copy, edge map and inverse mask in the
  // source's format, the threshold, emission and glow in the work format.
  in.round_work = half_flag(default_work_pixel_format);
  in.round_source = half_flag(source->get_desc().pixel_format);
  in.upper = inverse_half_parameter(bloom.bloom.thresholds);
  in.falloff = remap_parameter(bloom.falloff);
  in.working = texel_buffer(queue, work_desc.width, work_desc.height);
  in.threshold = texel_buffer(queue, work_desc.width, work_desc.height);
  in.reversed = texel_buffer(queue, work_desc.width, work_desc.height);
  return in;
}

// Takes seven consecutive slots in the order the kernel declares its arguments and returns the
// next free one: bound at 2, the input fills slots 2 to 8 and 9 is returned. A new argument must
// also move the returned offset.
std::uint32_t bind_bloom_input(CommandEncoder& encoder, const BloomInput& in, std::uint32_t at) {
  encoder.set(in.working, at);
  encoder.set(in.threshold, at + 1);
  encoder.set(in.reversed, at + 2);
  encoder.set(in.upper, at + 3);
  encoder.set(in.falloff, at + 4);
  encoder.set(in.round_work, at + 5);
  encoder.set(in.round_source, at + 6);
  return at + 7;
}

// Fills a fresh input with a pass of its own, then hands it on. A caller that has already filled a
// BloomInput uses the other overload directly.
BloomMaps render_bloom_maps(const Kernel& owner, const states::Bloom& bloom,
                            const std::shared_ptr<TextureHolder>& source) {
  const auto in = bloom_input(owner.get_command_queue(), bloom, source);
  run_light_input(owner, "kernel_bloom_input", source, in.width, in.height,
                  [&](CommandEncoder& encoder, std::uint32_t at) { bind_bloom_input(encoder, in, at); });
  return render_bloom_maps(owner, bloom, in);
}

// Expects the buffers of the input to be filled and uses them up: working ends as the masked
// emission, and reversed may end as the blurred inverse mask. One filled input therefore serves a
// single call.
BloomMaps render_bloom_maps(const Kernel& owner, const states::Bloom& bloom, const BloomInput& in) {
  const auto queue = owner.get_command_queue();
  const bool wait = owner.get_wait_completed();
  const auto& library = owner.get_library_path();
  BloomMaps maps;
  maps.width = in.width;
  maps.height = in.height;
  const std::int32_t w = in.width, h = in.height;
  const std::int32_t round_work = in.round_work, round_source = in.round_source;
  const auto& working = in.working;
  const auto& reversed = in.reversed;
  const auto& threshold = in.threshold;
  const auto uw = static_cast<std::uint64_t>(w), uh = static_cast<std::uint64_t>(h);
  const auto buffer = [&] { return texel_buffer(queue, uw, uh); };
  const CommandEncoder::Size quads = texel_quads(uw, uh);
  // The spread is used twice, as the blur radius of the thresholded image and as the factor on the
  // inverse mask's radius, so the mask widens along with the light it holds back.
  const float diffusion = bloom_diffusion_spread(bloom.bloom);

  // The edge map, blurred (the detector's last pass is the emission pass's).
  const auto edges = buffer();
  write_edge_map(owner, edge_options(bloom), working, edges, w, h);

  // The inverse mask: the reversed threshold image blurred (brought up by the emission pass
  // when reduced).
  FastBlur inverse_blur(queue, nullptr, nullptr, bloom.bloom.inverse_mask.edge_radius * diffusion, 0,
                        default_wait_until_completed);
  auto inverse = fast_blur_passes(inverse_blur, reversed, w, h);
  // Mode 1 is resolved into a full-size buffer here and then marked 0, because the emission pass
  // is told only whether the mask is in mode 2. Past this point the mask is either plain data or a
  // reduced image to be sampled.
  if (inverse.mode == 1) {
    write_fast_blur_result(owner, inverse, reversed, w, h, round_source != 0);
    inverse.mode = 0;
    inverse.data = reversed;
  }

  // The emission; the working copy becomes the emission kept near the edges.
  maps.emission = buffer();
  FastBlur diffuse(queue, nullptr, nullptr, diffusion, 0, wait, library);
  const auto diffused = fast_blur_passes(diffuse, threshold, w, h);
  const auto edge_positions = sample_positions(queue, uw, uh, uw, uh);
  // A reduced mask needs positions that lead from its own size to the working size. Otherwise the
  // edge map's positions are bound, since the kernel's argument slot has to be filled in both
  // cases.
  const auto inverse_positions =
      inverse.mode == 2 ? sample_positions(queue, static_cast<std::uint64_t>(inverse.width),
                                           static_cast<std::uint64_t>(inverse.height), uw, uh)
                        : edge_positions;
  // The blur result takes the first slots, and its bind returns the next free index from which the
  // rest are counted. If it returned 5, the mode flag would sit at 5 and the last rounding flag at
  // 18. The pass also writes the working buffer, so the edge map has to be finished before it and
  // the glow blur has to follow it.
  Function(queue, "kernel_bloom_emission", wait, library).execute([&](CommandEncoder& encoder) {
    const auto at = diffused.bind(encoder, 0);
    encoder.set(std::int32_t{inverse.mode == 2}, at);
    encoder.set(inverse.data, at + 1);
    encoder.set(inverse.width, at + 2);
    encoder.set(inverse.height, at + 3);
    encoder.set(inverse_positions, at + 4);
    encoder.set(edges, at + 5);
    encoder.set(edge_positions, at + 6);
    encoder.set(maps.emission, at + 7);
    encoder.set(working, at + 8);
    encoder.set(w, at + 9);
    encoder.set(h, at + 10);
    // The remapped setting is scaled by 2.5, so 0.4 gives a factor of 1. The stage route applies
    // the same scale in the emitter's brightness handler, and the two must change together.
    encoder.set(2.5f * remap_parameter(bloom.bloom.brightness_amplify), at + 11);
    encoder.set(round_work, at + 12);
    encoder.set(round_source, at + 13);
    return quads;
  });

  // The glow.
  maps.glow = buffer();
  // The glow is blurred from the working buffer, which holds the masked emission by now;
  // maps.emission keeps the unmasked one for the composite.
  FastBlur glow(queue, nullptr, nullptr, bloom_blur_radius(bloom), 0, wait, library);
  write_fast_blur_result(owner, fast_blur_passes(glow, working, w, h), maps.glow, w, h, round_work != 0);
  return maps;
}

FilmBloomInverseMask::FilmBloomInverseMask(const void* command_queue, float radius,
                                           const std::shared_ptr<TextureHolder>& source,
                                           const std::shared_ptr<TextureHolder>& destination)
    : Kernel(command_queue, "kernel_glowReveresedEdges", source, destination, default_wait_until_completed),
      radius_(radius) {
  // The promise covers this kernel's own pass only. The blur that follows reads neighbouring
  // pixels, but it runs as a separate kernel.
  set_reads_own_texel_only(true);
}

FilmBloomInverseMask::~FilmBloomInverseMask() = default;

// The mask is written first and then blurred in place, so the destination holds the finished mask
// only after both passes.
void FilmBloomInverseMask::process() {
  Kernel::process();
  const auto& destination = get_destination();
  FastBlur(get_command_queue(), destination, destination, radius_, get_wait_completed()).process();
}

void FilmBloomInverseMask::setup(CommandEncoder& encoder) { encoder.set(std::uint32_t{1}, 2); }

// Members are initialized in the order the class declares them, so inverse_ has to be declared
// before inverse_mask_, which receives it. The handlers capture this, which ties them to the
// object's address: a copied or moved emitter would still call into the old one.
FilmBloomEmitterKernel::FilmBloomEmitterKernel(const void* command_queue, const Options& options,
                                               const std::shared_ptr<TextureHolder>& source,
                                               const std::shared_ptr<TextureHolder>& destination,
                                               bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, "kernel_glowUpperThreshold", source, destination, wait_until_completed, library_path),
      options_(options),
      inverse_(source ? TexturePool::shared().texture(command_queue, source->get_desc()) : nullptr),
      inverse_mask_(command_queue, options.inverse_edge_radius, destination, inverse_),
      brightness_(command_queue, "kernel_glowBrightness", destination, destination, wait_until_completed,
                  library_path),
      inverse_blend_(command_queue, "kernel_glowBlendInverseMask", destination, destination, wait_until_completed,
                     library_path) {
  set_reads_own_texel_only(true);
  // Both read, of the texture they write, only their own pixel.
  brightness_.set_reads_own_texel_only(true);
  inverse_blend_.set_reads_own_texel_only(true);
  brightness_.encode_handler = [this](CommandEncoder& encoder) {
    encoder.set(2.5f * options_.brightness, 2);
    return CommandEncoder::Size{};
  };
  // The handler reads inverse_ when the pass is encoded, not when it is set up, so it binds the
  // current texture even after process has replaced it.
  inverse_blend_.encode_handler = [this](CommandEncoder& encoder) {
    encoder.set(inverse_, 2);
    return CommandEncoder::Size{};
  };
}

FilmBloomEmitterKernel::~FilmBloomEmitterKernel() = default;

// The destination is reworked in place from step to step: threshold, diffusion blur, brightness,
// inverse blend. The inverse mask has to be made right after the threshold, while the destination
// is still unblurred and unscaled.
void FilmBloomEmitterKernel::process() {
  const auto source = get_source();
  const auto destination = get_destination();
  // The mask texture is taken again when the source's description differs from the one it was made
  // for, for example after a change of frame size.
  if (source && (!inverse_ || inverse_->get_desc() != source->get_desc()))
    inverse_ = TexturePool::shared().texture(get_command_queue(), source->get_desc());
  Kernel::process();
  notify(observer_, "threshold", destination);
  // The textures are passed explicitly because inverse_mask_ was constructed with the earlier
  // inverse_, which may have just been replaced.
  inverse_mask_.process(destination, inverse_);
  notify(observer_, "inverse", inverse_);
  FastBlur(get_command_queue(), destination, destination, options_.diffusion, get_wait_completed(),
           get_library_path())
      .process();
  notify(observer_, "diffused", destination);
  brightness_.process(destination, destination);
  notify(observer_, "brightness", destination);
  inverse_blend_.process(destination, destination);
}

// Slots 0 and 1 belong to the source and the destination, so a kernel's own arguments start at 2.
void FilmBloomEmitterKernel::setup(CommandEncoder& encoder) {
  encoder.set(options_.upper, 2);
  encoder.set(options_.falloff, 3);
}

FilmBloomKernel::FilmBloomKernel(const void* command_queue, const State& state,
                                 const std::shared_ptr<TextureHolder>& source,
                                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                 const std::string& library_path)
    : LightEffectKernel(command_queue, kKernelName, state, source, destination, wait_until_completed,
                        library_path) {}

FilmBloomKernel::~FilmBloomKernel() = default;

// Drops this kernel's hold on the four work textures. process_stages takes them from the pool
// again on each run that has a source, so a later run does not depend on them being kept.
void FilmBloomKernel::release_work_textures() {
  working_.reset();
  glow_.reset();
  edges_.reset();
  emission_.reset();
}

// The composite holds only a pointer to maps, which therefore has to stay alive until
// composite_alone returns.
void FilmBloomKernel::process_folded(const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<TextureHolder>& destination) {
  const BloomMaps maps = render_bloom_maps(*this, state_.bloom_options, source);
  LightComposite composite;
  composite.bloom = &maps;
  composite.bloom_mask_view = state_.bloom_options.mask_view.mode;
  composite_alone(*this, state_, composite, source, destination);
}

// Runs the chain as separate texture kernels and reports each result to the observer under a step
// name. The textures are members because the final setup and the mask blend's handler read them
// from there.
void FilmBloomKernel::process_stages() {
  const auto source = get_source();
  const auto queue = get_command_queue();
  const bool wait = get_wait_completed();
  const auto& library = get_library_path();
  const auto& bloom = state_.bloom_options;
  if (source) {
    // The working copy and the edge map keep the source's pixel format, while glow and emission
    // use the work format. The rounding flags in bloom_input mirror this split for the buffer
    // route, so a format changed here must be changed there too.
    const auto own = working_desc(source->get_desc(), bloom.basic_size, source->get_desc().pixel_format);
    const auto work = working_desc(source->get_desc(), bloom.basic_size, default_work_pixel_format);
    auto& pool = TexturePool::shared();
    working_ = pool.texture(queue, own);
    glow_ = pool.texture(queue, work);
    edges_ = pool.texture(queue, own);
    emission_ = pool.texture(queue, work);
  }
  // The library's default wait flag and the embedded program, whatever this kernel was given.
  ResampleKernel(queue, source, working_, QVRT_BoxAverage, default_wait_until_completed).process();
  notify(observer(), "working", working_);

  EdgesDetector(queue, edge_options(bloom), working_, edges_, wait, library).process();
  notify(observer(), "edges", edges_);

  const float diffusion = bloom_diffusion_spread(bloom.bloom);
  // These values are derived as in bloom_input and render_bloom_maps. With a mask edge radius of 3
  // and a spread of 2, the mask is blurred with radius 6. Brightness is passed without the factor
  // 2.5, which the emitter adds itself; applying it here as well would count it twice.
  FilmBloomEmitterKernel::Options emitter;
  emitter.upper = inverse_half_parameter(bloom.bloom.thresholds);
  emitter.diffusion = diffusion;
  emitter.brightness = remap_parameter(bloom.bloom.brightness_amplify);
  emitter.inverse_edge_radius = bloom.bloom.inverse_mask.edge_radius * diffusion;
  emitter.falloff = remap_parameter(bloom.falloff);
  {
    // The emitter lives only in this block, so its reference to the inverse mask texture is gone
    // before the following stages run.
    FilmBloomEmitterKernel emission(queue, emitter, working_, emission_, wait, library);
    emission.set_stage_observer(observer());
    emission.process();
  }
  notify(observer(), "emission", emission_);

  // Writes the emission, weighted by the edge map, over the working copy. Both the edge detector
  // and the emitter read that copy, so this stage cannot move ahead of them.
  Kernel mask_blend(queue, "kernel_glowMaskBlender", emission_, working_, wait, library);
  mask_blend.encode_handler = [this](CommandEncoder& encoder) {
    encoder.set(edges_, 2);
    return CommandEncoder::Size{};
  };
  mask_blend.process();
  notify(observer(), "masked", working_);
  FastBlur(queue, working_, glow_, bloom_blur_radius(bloom), wait, library).process();
  notify(observer(), "glow", glow_);

  const auto& destination = get_destination();
  if (!destination) throw std::runtime_error("Unable to run kernel " + get_kernel_name() + ": no destination texture is set");
  // The blend takes the glow as its first input in place of the kernel's source, which setup binds
  // at slot 2. It is launched over the destination's full size, whatever the working size was.
  execute([&](CommandEncoder& encoder) {
    encoder.set(glow_, 0);
    encoder.set_output(destination, 1);
    setup(encoder);
    return CommandEncoder::Size{destination->get_width(), destination->get_height(), 1};
  });
}

// Continues after the two slots bound by the blend in process_stages and relies on emission_ being
// rendered by then. The mask mode is passed as stored, the three levels are remapped, and the
// overscan mask starts at slot 8, right behind them.
void FilmBloomKernel::setup(CommandEncoder& encoder) {
  const auto& bloom = state_.bloom_options;
  encoder.set(get_source(), 2);
  encoder.set(emission_, 3);
  encoder.set(bloom.mask_view.mode, 4);
  encoder.set(remap_parameter(bloom.lights_mask_level), 5);
  encoder.set(remap_parameter(bloom.impact), 6);
  encoder.set(remap_parameter(bloom.saturation), 7);
  bind_overscan_mask(encoder, 8, get_command_queue());
}

}  // namespace lumidrex
