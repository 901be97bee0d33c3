#include "lumidrex/film/effects/HalationBloomMixer.h"

#include <stdexcept>

#include "lumidrex/film/effects/Bloom.h"
#include "lumidrex/film/effects/Halation.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_halation_bloom_mixer";
}

HalationBloomMixer::HalationBloomMixer(const void* command_queue, const State& state,
                                       const std::shared_ptr<TextureHolder>& source,
                                       const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                       const std::string& library_path)
    : StateKernel(command_queue, kKernelName, State{}, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
  set_state(state);
}

HalationBloomMixer::~HalationBloomMixer() = default;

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
    HalationKernel halation(queue, state_, nullptr, nullptr, wait, library);
    halation.set_overscan_mask(overscan_mask_.get());
    halation.process(source, halation_);
  }
  if (state_.bloom_options.enabled) {
    FilmBloomKernel bloom(queue, state_, nullptr, nullptr, wait, library);
    bloom.set_overscan_mask(overscan_mask_.get());
    bloom.process(source, bloom_);
  }
  StateKernel::process();
}

void HalationBloomMixer::setup(CommandEncoder& encoder) {
  encoder.set(bloom_, 2);
  encoder.set(halation_, 3);
  encoder.set(state_.bloom_options.enabled, 4);
  encoder.set(state_.halation_options.enabled, 5);
  encoder.set(bloom_mask_view_, 6);
  encoder.set(halation_mask_view_, 7);
}

}  // namespace lumidrex
