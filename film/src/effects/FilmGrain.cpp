#include "lumidrex/film/effects/FilmGrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "lumidrex/film/RegionRecord.h"
#include "lumidrex/gpu/BlurWeights.h"
#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/OpticalResolution.h"
#include "lumidrex/state/RangeHelpers.h"

namespace lumidrex {
namespace {
constexpr const char* kPassName = "kernel_lumidrex_pass";
constexpr const char* kGeneratorName = "kernel_film_grain_generator";
constexpr const char* kResamplerName = "kernel_film_grain_resampler";
constexpr std::uint64_t kRun = 8;  // texels per work item (GRAIN_RUN of the device code)
}  // namespace

GrainTimer::GrainTimer() : engine_(std::random_device{}()) {}
GrainTimer::GrainTimer(std::uint32_t seed) : engine_(seed) {}

float GrainTimer::next() {
  std::lock_guard lock(mutex_);
  return static_cast<float>(std::uniform_real_distribution<double>(0.0, 1.0)(engine_));
}

void GrainTimer::seed(std::uint32_t value) {
  std::lock_guard lock(mutex_);
  engine_.seed(value);
}

FilmGrainGenerator::Options FilmGrainGenerator::options_of(const states::Grain& grain) {
  Options options;
  options.is_clustered = 1;
  options.cluster_size = grain.cluster_size;
  options.scale = std::clamp(grain.scale.value, 0.5f, 1.4f);
  options.colored = 1;
  options.color = grain.is_colored ? normalise_parameter(grain.color) : 1.0f;
  options.rotation = grain.rotation;
  return options;
}

const std::shared_ptr<GrainTimer>& FilmGrainGenerator::shared_timer() {
  static const auto timer = std::make_shared<GrainTimer>();
  return timer;
}

FilmGrainGenerator::FilmGrainGenerator(const void* command_queue, const Options& options,
                                       const std::shared_ptr<TextureHolder>& source,
                                       const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                       const std::string& library_path)
    : Kernel(command_queue, kGeneratorName, source, destination, wait_until_completed, library_path),
      options_(options),
      timer_(shared_timer()) {
  set_writes_every_texel(true);
}

FilmGrainGenerator::~FilmGrainGenerator() = default;

void FilmGrainGenerator::process() { impl::process_runs(*this); }

void FilmGrainGenerator::setup(CommandEncoder& encoder) {
  encoder.set(options_.is_clustered, 2);
  encoder.set(options_.cluster_size, 3);
  encoder.set(options_.scale, 4);
  encoder.set(options_.colored, 5);
  encoder.set(options_.color, 6);
  encoder.set(options_.rotation, 7);
  encoder.set(timer_->next(), 8);
}

namespace impl {

FilmGrainKernelImpl::FilmGrainKernelImpl(const void* command_queue, const states::Grain& grain,
                                         const std::shared_ptr<TextureHolder>& source,
                                         const std::shared_ptr<TextureHolder>& destination,
                                         const std::shared_ptr<TextureHolder>& grain_texture,
                                         const std::shared_ptr<TextureHolder>& overscan_mask,
                                         bool wait_until_completed, const std::string& library_path)
    : lumidrex::Kernel(command_queue, kResamplerName, source, destination, wait_until_completed, library_path),
      grain_(grain),
      grain_texture_(grain_texture) {
  overscan_mask_.set(overscan_mask);
  // The frame is read at each pixel's own texel; only the grain texture (never written here)
  // is read around it.
  set_reads_own_texel_only(true);
}

FilmGrainKernelImpl::~FilmGrainKernelImpl() = default;

void FilmGrainKernelImpl::process() { process_runs(*this); }

void FilmGrainKernelImpl::setup(CommandEncoder& encoder) {
  if (!grain_texture_)
    throw std::runtime_error("Unable to run kernel " + get_kernel_name() + ": no grain texture is set");
  encoder.set(grain_texture_, 2);
  encoder.set(remap_parameter(grain_.scale), 3);
  encoder.set(optical_response(grain_.amount), 4);
  encoder.set(optical_response(grain_.shadows), 5);
  encoder.set(optical_response(grain_.midtones), 6);
  encoder.set(optical_response(grain_.highlights), 7);
  overscan_mask_.bind(encoder, 8, get_command_queue());
}

CommandEncoder::Size grain_runs(std::uint64_t width, std::uint64_t height) {
  return {(width + kRun - 1) / kRun, height, 1};
}

void process_runs(lumidrex::Kernel& kernel) {
  const auto source = kernel.get_source();
  const auto destination = kernel.get_destination();
  if (!source || !destination)
    throw std::runtime_error("Unable to run kernel " + kernel.get_kernel_name() + ": it needs a source and a destination");
  kernel.execute([&](CommandEncoder& encoder) {
    encoder.set(source, 0);
    encoder.set_output(destination, 1);
    kernel.setup(encoder);
    return grain_runs(destination->get_width(), destination->get_height());
  });
}

bool grain_pre_blur(const lumidrex::Kernel& owner, const states::Grain& grain, float radius,
                    const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination) {
  if (!(radius > 0.0f)) return false;
  const void* queue = owner.get_command_queue();
  if (grain.resolution_type != 0) {
    FastBlur(queue, source, destination, radius, owner.get_wait_completed(), owner.get_library_path()).process();
    return true;
  }
  // A small radius gives the lens kernel one weight: the blur would copy the picture.
  std::vector<float> weights;
  make_quadratic_weights(radius, weights);
  if (std::count_if(weights.begin(), weights.end(), [](float w) { return w != 0.0f; }) <= 1) return false;
  OpticalResolution blur(queue, radius, ChannelsTransform{}, QVRT_ADDRESS_CLAMP, owner.get_wait_completed(),
                         owner.get_library_path());
  blur.process(source, destination);
  return true;
}

}  // namespace impl

FilmGrainKernel::FilmGrainKernel(const void* command_queue, const State& state,
                                 const std::shared_ptr<TextureHolder>& source,
                                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                 const std::string& library_path)
    : StateKernel(command_queue, kPassName, state, source, destination, wait_until_completed, library_path),
      OverscanMask(),
      canvas_(state.grain_options.canvas_size),
      options_(FilmGrainGenerator::options_of(state.grain_options)),
      generator_(std::make_unique<FilmGrainGenerator>(command_queue, options_, nullptr, nullptr, wait_until_completed,
                                                      library_path)),
      resampler_(std::make_unique<impl::FilmGrainKernelImpl>(command_queue, state.grain_options, nullptr, nullptr,
                                                             nullptr, nullptr, wait_until_completed, library_path)) {}

FilmGrainKernel::~FilmGrainKernel() = default;

void FilmGrainKernel::set_state(const State& state) {
  StateKernel::set_state(state);
  options_ = FilmGrainGenerator::options_of(state.grain_options);
}

void FilmGrainKernel::set_timer(const std::shared_ptr<GrainTimer>& timer) { generator_->set_timer(timer); }

void FilmGrainKernel::set_wait_completed(bool wait) {
  StateKernel::set_wait_completed(wait);
  generator_->set_wait_completed(wait);
  resampler_->set_wait_completed(wait);
}

TexturePool& FilmGrainKernel::canvas_pool() {
  static TexturePool pool(TexturePool::Sharing::device, kCanvasPoolBytes);
  return pool;
}

float FilmGrainKernel::canvas_scale(float width, float height, const states::Grain::CanvasSize& canvas) {
  return canvas_scale(width, height, canvas, 1.0f, 1.0f);
}

float FilmGrainKernel::canvas_scale(float width, float height, const states::Grain::CanvasSize& canvas,
                                    float width_fraction, float height_fraction) {
  const float across = width_fraction * canvas.width / width;
  const float down = height_fraction * canvas.height / height;
  return std::isnan(across) ? down : std::max(across, down);
}

float FilmGrainKernel::grain_canvas_scale() const {
  const auto& destination = get_destination();
  if (!destination) return std::numeric_limits<float>::quiet_NaN();
  const auto region = region_of(get_mask());
  return canvas_scale(static_cast<float>(destination->get_width()), static_cast<float>(destination->get_height()),
                      canvas_, region ? (*region)[2] : 1.0f, region ? (*region)[3] : 1.0f);
}

float FilmGrainKernel::grain_radius(const states::Grain& grain, float canvas_scale) {
  const float d = normalise_parameter(grain.scale);
  const float c = remap_parameter(grain.resolution_factor);
  const float f = normalise_parameter(grain.amount);
  const float k = grain.resolution_type == 1 ? 1.2f : 1.6f;
  return std::max(d * c / canvas_scale, 0.0f) * k * (0.3f * f * f + 0.7f * f + 0.05f);
}

TextureDesc FilmGrainKernel::grain_texture_desc(const TextureDesc& frame, float canvas_scale,
                                                const CommandEncoder::Size& max_size) {
  TextureDesc desc = frame;
  const auto scaled = [canvas_scale](std::uint64_t size, std::uint64_t limit) {
    const float texels = static_cast<float>(size) * canvas_scale;
    return std::min(static_cast<std::uint64_t>(std::max(texels, 1.0f)), limit);
  };
  desc.width = scaled(frame.width, max_size.width);
  desc.height = scaled(frame.height, max_size.height);
  desc.depth = 1;
  desc.type = TextureDesc::Type::texture2d;
  desc.pixel_format = default_work_pixel_format;
  desc.mem_flags = TextureDesc::kDeviceOnly;
  desc.label = "film grain";
  return desc;
}

void FilmGrainKernel::process() {
  const auto source = get_source();
  const auto destination = get_destination();
  if (!source || !destination) return;
  const auto& grain = state_.grain_options;
  const float e = grain_canvas_scale();
  const auto max_size = get_max_texture_size(TextureDesc::Type::texture2d);
  const auto texture =
      canvas_pool().texture(get_command_queue(), grain_texture_desc(destination->get_desc(), e, max_size));
  generator_->set_options(options_);
  resampler_->set_grain(grain);
  resampler_->set_grain_texture(texture);
  resampler_->set_overscan_mask(get_overscan_mask());
  // The lease goes back to the pool once this frame's work is queued, or has failed.
  struct Release {
    FilmGrainGenerator& generator;
    impl::FilmGrainKernelImpl& resampler;
    ~Release() {
      generator.set_source(nullptr);
      generator.set_destination(nullptr);
      resampler.set_source(nullptr);
      resampler.set_destination(nullptr);
      resampler.set_grain_texture(nullptr);
    }
  } release{*generator_, *resampler_};
  // The grain first: it reads the source, which an in-place pre-blur overwrites.
  generator_->process(source, texture);
  const bool blurred = impl::grain_pre_blur(*this, grain, grain_radius(grain, e), source, destination);
  // Without a pre-blur the overlay reads the source itself: no pass reads an unwritten destination.
  resampler_->process(blurred ? destination : source, destination);
}

}  // namespace lumidrex
