/*
 * Adds halation and bloom to one source and mixes them according to their mask views. When the
 * textures allow folding, process() runs the input passes of the enabled effects, renders their
 * working-size maps and lays them over the source in one full-size composite. Otherwise, or when
 * neither effect is enabled, process_stages() has each enabled effect kernel fill a texture and
 * mixes the two with the mixer's own kernel. Both routes take the mask views from members, because
 * set_state() stores fixed values for them in state_.
 */
#include "lumidrex/film/effects/HalationBloomMixer.h"

#include <stdexcept>

#include "LightMaps.h"
#include "lumidrex/film/effects/Bloom.h"
#include "lumidrex/film/effects/Halation.h"
#include "lumidrex/gpu/BufferBlurs.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/gpu/kernels/lanes.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_halation_bloom_mixer";
// Work items of a composite group.
constexpr std::uint64_t kCompositeGroupLimit = 64;
}

bool folds_light(const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination) {
  return source && destination && folds_pixel_format(source->get_desc().pixel_format) &&
         folds_pixel_format(default_work_pixel_format);
}

void run_light_input(const Kernel& owner, const char* name, const std::shared_ptr<TextureHolder>& source,
                     std::int32_t w, std::int32_t h, const std::function<void(CommandEncoder&, std::uint32_t)>& bind) {
  Function input(owner.get_command_queue(), name, owner.get_wait_completed(), owner.get_library_path());
  const CommandEncoder::Size size{static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), 1};
  input.execute([&](CommandEncoder& encoder) {
    std::int32_t tile_w = 0, tile_h = 0;
    // source_tile_bytes() also fills tile_w and tile_h, so it has to run before they are bound at
    // 2 and 3.
    encoder.set_local(source_tile_bytes(input, size, *source, tile_w, tile_h), 1);
    encoder.set(source, 0);
    encoder.set(tile_w, 2);
    encoder.set(tile_h, 3);
    encoder.set(w, 4);
    encoder.set(h, 5);
    bind(encoder, 6);
    return size;
  });
}

void composite_light(const Kernel& owner, const State& state, const LightComposite& composite,
                     const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination) {
  Function pass(owner.get_command_queue(), "kernel_light_composite", owner.get_wait_completed(),
                owner.get_library_path());
  // Every item reads, of the texture it writes, its own texel only: in place is fine.
  pass.set_reads_own_texel_only(true);
  // PoCL keeps each item's runs of pixels for the whole group: small groups spare its stacks.
  pass.set_work_group_limit(kCompositeGroupLimit);
  const auto& halation = state.halation_options;
  const auto& bloom = state.bloom_options;
  const float p = remap_parameter(halation.power);
  // A map that is not drawn is bound as the other's (or the source's size) and not read.
  const auto* h = composite.halation;
  const auto* b = composite.bloom;
  // At least one map has to be given, since without halation this reads through b. The mixer keeps
  // to that by going to its stage passes when neither effect is enabled.
  const auto& any = h ? h->halation : b->glow;
  const auto frame_w = destination->get_width(), frame_h = destination->get_height();
  // Where each map is read for each column and row of the frame.
  const auto positions = [&](std::int32_t map_w, std::int32_t map_h) {
    // Each map gets its own table, as halation and bloom may have different working sizes under
    // the same frame.
    return sample_positions(owner.get_command_queue(), static_cast<std::uint64_t>(map_w),
                            static_cast<std::uint64_t>(map_h), frame_w, frame_h);
  };
  const auto halation_positions = h ? positions(h->width, h->height) : nullptr;
  const auto bloom_positions = b ? positions(b->width, b->height) : nullptr;
  const auto& any_positions = halation_positions ? halation_positions : bloom_positions;
  pass.execute([&](CommandEncoder& encoder) {
    encoder.set(source, 0);
    encoder.set_output(destination, 1);
    encoder.set(std::uint32_t{h != nullptr}, 2);
    encoder.set(std::uint32_t{b != nullptr}, 3);
    encoder.set(std::uint32_t{composite.bloom_mask_view}, 4);
    encoder.set(std::uint32_t{composite.halation_mask_view}, 5);
    encoder.set(std::uint32_t{composite.layer_mask_view}, 6);
    encoder.set(h ? h->halation : any, 7);
    encoder.set(h && h->base ? h->base : any, 8);
    encoder.set(h ? math::int2{h->width, h->height} : math::int2{1, 1}, 9);
    encoder.set(halation_positions ? halation_positions : any_positions, 10);
    // 1 tells the kernel that slot 8 holds no layer base, either because halation is not drawn or
    // because the source itself is the base.
    encoder.set(std::uint32_t{!h || !h->base}, 11);
    encoder.set(remap_parameter(halation.opacity), 12);
    encoder.set(remap_parameter(halation.global_diffusion), 13);
    encoder.set(1.0f / (p - halation.power.out_min + 1.0f), 14);
    encoder.set(remap_parameter(halation.blue_compensation), 15);
    encoder.set(b ? b->glow : any, 16);
    encoder.set(b ? b->emission : any, 17);
    encoder.set(b ? math::int2{b->width, b->height} : math::int2{1, 1}, 18);
    encoder.set(bloom_positions ? bloom_positions : any_positions, 19);
    encoder.set(remap_parameter(bloom.lights_mask_level), 20);
    encoder.set(remap_parameter(bloom.impact), 21);
    encoder.set(remap_parameter(bloom.saturation), 22);
    // Has to be set by the caller, since calling an empty std::function throws; composite_alone()
    // and the mixer both fill it in.
    composite.bind_overscan_mask(encoder, 23);
    // Each item covers QVRT_LANES pixels of a row, rounded up: with 8 lanes a width of 1921 would
    // take 241 items.
    return CommandEncoder::Size{(destination->get_width() + QVRT_LANES - 1) / QVRT_LANES, destination->get_height(),
                                1};
  });
}

HalationBloomMixer::HalationBloomMixer(const void* command_queue, const State& state,
                                       const std::shared_ptr<TextureHolder>& source,
                                       const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                       const std::string& library_path)
    : StateKernel(command_queue, kKernelName, State{}, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
  // The base class starts from an empty State because the given one must go through set_state(),
  // which splits off the mask views.
  set_state(state);
}

HalationBloomMixer::~HalationBloomMixer() = default;

// Keeps the caller's mask views in members for the mixing step and fixes those in state_, from
// which both effects are run. Reading state_ for the views would give true for bloom and false for
// halation whatever was asked.
void HalationBloomMixer::set_state(const State& state) {
  bloom_mask_view_ = state.bloom_options.mask_view.mode;
  halation_mask_view_ = state.halation_options.mask_view.mode;
  state_ = state;
  state_.bloom_options.mask_view.mode = true;
  state_.halation_options.mask_view.mode = false;
}

void HalationBloomMixer::process() {
  const auto source = get_source();
  if (!source) throw std::runtime_error("Unable to run kernel " + get_kernel_name() + ": no source texture is set");
  const auto& destination = get_destination();
  // A missing destination also ends up in the stage passes, as folds_light() is false for it.
  if (stage_passes_ || !folds_light(source, destination)) {
    process_stages();
    return;
  }
  // Declared out here because the composite keeps pointers to them until composite_light() has
  // run.
  HalationMaps halation;
  BloomMaps bloom;
  LightComposite composite;
  const auto& halation_options = state_.halation_options;
  const auto& bloom_options = state_.bloom_options;
  if (halation_options.enabled && bloom_options.enabled) {
    // Both inputs are prepared before either pass runs, so that their sizes can be compared and a
    // single pass can fill both when they agree.
    const auto h = halation_input(get_command_queue(), halation_options, source);
    const auto b = bloom_input(get_command_queue(), bloom_options, source);
    if (h.width == b.width && h.height == b.height) {
      // One read of the source for both.
      run_light_input(*this, "kernel_light_input", source, h.width, h.height,
                      [&](CommandEncoder& encoder, std::uint32_t at) {
                        // The inner call runs first: halation takes 6 to 12 and returns 13, where
                        // bloom's arguments begin, an order kernel_light_input has to share.
                        bind_bloom_input(encoder, b, bind_halation_input(encoder, h, at));
                      });
    } else {
      run_light_input(*this, "kernel_halation_input", source, h.width, h.height,
                      [&](CommandEncoder& encoder, std::uint32_t at) { bind_halation_input(encoder, h, at); });
      run_light_input(*this, "kernel_bloom_input", source, b.width, b.height,
                      [&](CommandEncoder& encoder, std::uint32_t at) { bind_bloom_input(encoder, b, at); });
    }
    halation = render_halation_maps(*this, halation_options, h);
    bloom = render_bloom_maps(*this, bloom_options, b);
  } else if (halation_options.enabled) {
    halation = render_halation_maps(*this, halation_options, source);
  } else if (bloom_options.enabled) {
    bloom = render_bloom_maps(*this, bloom_options, source);
  }
  if (halation_options.enabled) composite.halation = &halation;
  if (bloom_options.enabled) composite.bloom = &bloom;
  if (!composite.halation && !composite.bloom) {  // the source passes unchanged
    process_stages();
    return;
  }
  composite.halation_mask_view = halation_mask_view_;
  composite.bloom_mask_view = bloom_mask_view_;
  composite.bind_overscan_mask = [this](CommandEncoder& encoder, std::uint32_t index) {
    overscan_mask_.bind(encoder, index, get_command_queue());
  };
  composite_light(*this, state_, composite, source, destination);
}

void HalationBloomMixer::process_stages() {
  const auto& source = get_source();
  // Set up before the work starts so that the textures are let go on return and on an exception
  // alike, after the last pass has been launched.
  struct Release {
    HalationBloomMixer& mixer;
    ~Release() {
      mixer.bloom_.reset();
      mixer.halation_.reset();
    }
  } release{*this};

  const auto queue = get_command_queue();
  const bool wait = get_wait_completed();
  const auto& library = get_library_path();
  auto desc = source->get_desc();
  desc.pixel_format = default_pixel_format[static_cast<std::size_t>(TextureDesc::Type::texture2d)];
  desc.mem_flags = TextureDesc::kDeviceOnly;
  auto& pool = TexturePool::shared();
  bloom_ = pool.texture(queue, desc);
  halation_ = pool.texture(queue, desc);

  if (state_.halation_options.enabled) {
    // The textures are given to process() rather than to the constructor. The stage flag is handed
    // on too: if it is off, the effect kernel decides by itself whether to fold.
    HalationKernel halation(queue, state_, nullptr, nullptr, wait, library);
    halation.set_overscan_mask(overscan_mask_.get());
    halation.set_stage_passes(stage_passes_);
    halation.process(source, halation_);
  }
  if (state_.bloom_options.enabled) {
    FilmBloomKernel bloom(queue, state_, nullptr, nullptr, wait, library);
    bloom.set_overscan_mask(overscan_mask_.get());
    bloom.set_stage_passes(stage_passes_);
    bloom.process(source, bloom_);
  }
  StateKernel::process();
}

void HalationBloomMixer::setup(CommandEncoder& encoder) {
  encoder.set(bloom_, 2);
  encoder.set(halation_, 3);
  // Both textures are bound even when an effect is off and its texture was not written in this
  // call; these two flags tell the kernel which effects are on.
  encoder.set(state_.bloom_options.enabled, 4);
  encoder.set(state_.halation_options.enabled, 5);
  encoder.set(bloom_mask_view_, 6);
  encoder.set(halation_mask_view_, 7);
}

}  // namespace lumidrex
