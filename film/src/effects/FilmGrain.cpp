/*
 * Makes film grain at the scale of a virtual canvas and lays it over the frame. FilmGrainGenerator
 * and impl::FilmGrainKernelImpl do this in two steps through a grain texture, while
 * FilmGrainKernel::process() makes the grain in local memory inside one tiled pass. Before that
 * pass it saves the source's lumas and softens the picture, either by a row pass that the tiled
 * pass completes or by a separate blur. Each encoding draws a new number from a shared timer, so
 * the grain changes from run to run unless the timer is seeded.
 */
#include "lumidrex/film/effects/FilmGrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "lumidrex/film/RegionRecord.h"
#include "lumidrex/gpu/BlurWeights.h"
#include "lumidrex/gpu/BufferBlurs.h"
#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/OpticalResolution.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/state/RangeHelpers.h"

namespace lumidrex {
namespace {
constexpr const char* kPassName = "kernel_lumidrex_pass";
constexpr const char* kGeneratorName = "kernel_film_grain_generator";
constexpr const char* kResamplerName = "kernel_film_grain_resampler";
constexpr const char* kLumaName = "kernel_film_grain_luma";
constexpr const char* kTiledName = "kernel_film_grain_tiled";
constexpr const char* kLumaRowsName = "kernel_film_grain_luma_rows";
constexpr std::uint64_t kLineTexels = 4;  // texels per work item of the row pass (QVRT_TEXELS)
constexpr std::uint64_t kRun = 8;  // texels per work item (GRAIN_RUN of the device code)

// The generator's options and a fresh timer at arguments first to first + 6, in the order the
// generator and the tiled pass declare them.
void set_noise_arguments(CommandEncoder& encoder, const FilmGrainGenerator::Options& options, GrainTimer& timer,
                         std::uint32_t first) {
  encoder.set(options.is_clustered, first);
  encoder.set(options.cluster_size, first + 1);
  encoder.set(options.scale, first + 2);
  encoder.set(options.colored, first + 3);
  encoder.set(options.color, first + 4);
  encoder.set(options.rotation, first + 5);
  // Each encoding uses up one number, so a repeatable result needs the same seed and the same
  // number of encodings before it.
  encoder.set(timer.next(), first + 6);
}

// The overlay's resampler scale (remapped) and the optical responses of amount, shadows, midtones
// and highlights at arguments first to first + 4, as the resampler and the tiled pass declare them.
void set_overlay_arguments(CommandEncoder& encoder, const states::Grain& grain, std::uint32_t first) {
  encoder.set(remap_parameter(grain.scale), first);
  encoder.set(optical_response(grain.amount), first + 1);
  encoder.set(optical_response(grain.shadows), first + 2);
  encoder.set(optical_response(grain.midtones), first + 3);
  encoder.set(optical_response(grain.highlights), first + 4);
}

// The lens kernel of the negative stock's pre-blur at a radius; none when the radius is not
// positive or the kernel has one weight (the blur would copy the picture).
std::vector<float> lens_weights(float radius) {
  std::vector<float> weights;
  // Written as a negation so that a NaN radius is refused as well.
  if (!(radius > 0.0f)) return weights;
  make_quadratic_weights(radius, weights);
  if (std::count_if(weights.begin(), weights.end(), [](float w) { return w != 0.0f; }) <= 1) weights.clear();
  return weights;
}
}  // namespace

// The default timer starts at a random seed; the other constructor gives a repeatable sequence.
GrainTimer::GrainTimer() : engine_(std::random_device{}()) {}
GrainTimer::GrainTimer(std::uint32_t seed) : engine_(seed) {}

float GrainTimer::next() {
  // Kernels on different threads can share one timer, and the engine changes its state with every
  // draw.
  std::lock_guard lock(mutex_);
  return static_cast<float>(std::uniform_real_distribution<double>(0.0, 1.0)(engine_));
}

void GrainTimer::seed(std::uint32_t value) {
  std::lock_guard lock(mutex_);
  engine_.seed(value);
}

// Clustering and the colored flag are fixed at 1; without is_colored the colour value is 1 instead
// of the normalised slider. Scale is held between 0.5 and 1.4, so a slider value of 2 gives 1.4.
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
  // Created at first use and shared from then on, so seeding it affects the generators and the
  // tiled kernels alike.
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

// Launches by runs of pixels in place of the base class's launch; setup() then supplies the
// arguments from slot 2.
void FilmGrainGenerator::process() { impl::process_runs(*this); }

void FilmGrainGenerator::setup(CommandEncoder& encoder) { set_noise_arguments(encoder, options_, *timer_, 2); }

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
  // The grain texture may be null at construction, so it is checked when the arguments are bound.
  if (!grain_texture_)
    throw std::runtime_error("Unable to run kernel " + get_kernel_name() + ": no grain texture is set");
  encoder.set(grain_texture_, 2);
  set_overlay_arguments(encoder, grain_, 3);
  // The overlay arguments take slots 3 to 7, which puts the mask at 8.
  overscan_mask_.bind(encoder, 8, get_command_queue());
}

CommandEncoder::Size grain_runs(std::uint64_t width, std::uint64_t height) {
  // Rounds up so that the last partial run is launched: a width of 1001 gives (1001 + 7) / 8 = 126
  // items.
  return {(width + kRun - 1) / kRun, height, 1};
}

// Shared by the generator and the resampler, whose device code handles kRun pixels per work item.
// It binds the source and the destination, and the kernel's own setup() fills in the rest.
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

// Returns whether the destination was written. On false the caller must go on reading the source,
// because the destination holds nothing yet.
bool grain_pre_blur(const lumidrex::Kernel& owner, const states::Grain& grain, float radius,
                    const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination) {
  if (!(radius > 0.0f)) return false;
  const void* queue = owner.get_command_queue();
  // Resolution type 0 uses the lens kernel, any other type the fast blur. Only type 0 can be
  // folded into the luma and tiled passes.
  if (grain.resolution_type != 0) {
    FastBlur(queue, source, destination, radius, owner.get_wait_completed(), owner.get_library_path()).process();
    return true;
  }
  // Tested before the blur is built, since a lens kernel with a single weight would only copy the
  // picture.
  if (lens_weights(radius).empty()) return false;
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
      timer_(FilmGrainGenerator::shared_timer()),
      lumas_(std::make_unique<Function>(command_queue, kLumaName, wait_until_completed, library_path)),
      tiled_(std::make_unique<Function>(command_queue, kTiledName, wait_until_completed, library_path)),
      luma_rows_(std::make_unique<Function>(command_queue, kLumaRowsName, wait_until_completed, library_path)) {
  // The frame is read at each pixel's own texel; the grain comes from local memory.
  tiled_->set_reads_own_texel_only(true);
}

FilmGrainKernel::~FilmGrainKernel() = default;

void FilmGrainKernel::set_state(const State& state) {
  StateKernel::set_state(state);
  // The generator options are derived from the state, so they would go stale if only the base were
  // updated.
  options_ = FilmGrainGenerator::options_of(state.grain_options);
}

void FilmGrainKernel::set_wait_completed(bool wait) {
  // The three functions keep wait flags of their own, so the setting has to be handed on to each.
  StateKernel::set_wait_completed(wait);
  lumas_->set_wait_completed(wait);
  tiled_->set_wait_completed(wait);
  luma_rows_->set_wait_completed(wait);
}

float FilmGrainKernel::canvas_scale(float width, float height, const states::Grain::CanvasSize& canvas) {
  return canvas_scale(width, height, canvas, 1.0f, 1.0f);
}

// Canvas units per frame pixel, taking the larger of the two directions. A 36x24 canvas on a
// 6000x4000 frame gives 0.006 both ways; if the frame shows half the canvas width, across drops to
// 0.003 and down decides. The fractions matter when only a region of the picture is rendered.
float FilmGrainKernel::canvas_scale(float width, float height, const states::Grain::CanvasSize& canvas,
                                    float width_fraction, float height_fraction) {
  const float across = width_fraction * canvas.width / width;
  const float down = height_fraction * canvas.height / height;
  // std::max returns its first argument when a comparison involves NaN. A NaN in down therefore
  // already yields across, and only a NaN in across needs the explicit test.
  return std::isnan(across) ? down : std::max(across, down);
}

float FilmGrainKernel::grain_canvas_scale() const {
  const auto& destination = get_destination();
  // Without a destination there is no size to divide by, and NaN marks the scale as unknown.
  if (!destination) return std::numeric_limits<float>::quiet_NaN();
  const auto region = region_of(get_mask());
  // Elements 2 and 3 of the region are its width and height as fractions of the picture; without a
  // region the whole canvas counts.
  return canvas_scale(static_cast<float>(destination->get_width()), static_cast<float>(destination->get_height()),
                      canvas_, region ? (*region)[2] : 1.0f, region ? (*region)[3] : 1.0f);
}

// The radius grows with grain scale, resolution factor and amount, and shrinks as the canvas scale
// rises. If d * c / canvas_scale is 5 and k is 1.6, a full amount gives 5 * 1.6 * 1.05 = 8.4 and a
// zero amount 5 * 1.6 * 0.05 = 0.4, so the amount alone does not bring the radius to zero.
float FilmGrainKernel::grain_radius(const states::Grain& grain, float canvas_scale) {
  const float d = normalise_parameter(grain.scale);
  const float c = remap_parameter(grain.resolution_factor);
  const float f = normalise_parameter(grain.amount);
  const float k = grain.resolution_type == 1 ? 1.2f : 1.6f;
  return std::max(d * c / canvas_scale, 0.0f) * k * (0.3f * f * f + 0.7f * f + 0.05f);
}

// Describes the grain picture for a frame: each side is scaled, truncated, kept at 1 or more and
// capped at the device limit, so 4096 at scale 0.25 gives 1024. process() uses just the size and
// the pixel format and does not allocate this texture.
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

std::uint64_t FilmGrainKernel::tile_lines_bytes(std::uint64_t width, std::uint64_t height) {
  // Slots of 8 width columns and height rows, 24 width columns and 3 height rows, three counts,
  // 6 height frame rows, and two slots and a weight for each of the 3 height rows.
  return (32 * width + 19 * height + 3) * sizeof(std::int32_t);
}

std::uint64_t FilmGrainKernel::tile_texels_bytes(std::uint64_t width, std::uint64_t height) {
  // Three floats for each texel of an area of 3 height rows by 24 width columns: 221184 bytes for
  // a 16x16 group.
  return 3 * (3 * height) * (24 * width) * sizeof(float);
}

std::uint64_t FilmGrainKernel::tile_lumas_bytes(std::uint64_t width, std::uint64_t height) {
  // One float for each cell of 6 height rows by 24 width columns: 147456 bytes for a 16x16 group.
  return (6 * height) * (24 * width) * sizeof(float);
}

// Starts at 16x16 and halves one side at a time, height first when the sides are equal, until the
// item count and the three local buffers fit. With 32768 bytes and 256 items, 16x16 needs 371916
// bytes and 8x4 still needs 47420, so the result is 4x4 at 23868. The loop ends at 1x1 whether or
// not that fits.
CommandEncoder::Size FilmGrainKernel::tile_group(std::uint64_t local_memory, std::uint64_t max_items) {
  std::uint64_t width = 16, height = 16;
  while (width * height > 1 && (width * height > max_items ||
                                tile_lines_bytes(width, height) + tile_texels_bytes(width, height) +
                                                       tile_lumas_bytes(width, height) >
                                                   local_memory)) {
    if (height >= width) height /= 2;
    else width /= 2;
  }
  return {width, height, 1};
}

// Returns four floats per tap, or an empty list when the blur cannot be folded and
// grain_pre_blur() has to decide.
std::vector<float> FilmGrainKernel::folded_lens_taps(const states::Grain& grain, float radius,
                                                     const TextureDesc& source, const TextureDesc& destination) {
  using Format = TextureDesc::PixelFormat;
  const bool held = destination.pixel_format == Format::float32 || destination.pixel_format == Format::half_float;
  // Folding needs the lens blur, a floating-point destination and equal sizes, since the row pass
  // works on the source's own grid.
  if (grain.resolution_type != 0 || !held || source.width != destination.width || source.height != destination.height)
    return {};
  std::vector<float> weights = lens_weights(radius);
  // The kernel is symmetric and padded with zeros at both ends: a convolution sum starts at +0,
  // so a zero tap adds nothing to it (for finite texels), and the padding is left out.
  std::size_t zeros = 0;
  // Drops zeros in pairs to keep the kernel centred and stops before the middle weight: seven
  // weights with two zeros at each end shrink to three. An empty list stays empty.
  while (2 * zeros + 1 < weights.size() && weights[zeros] == 0.0f && weights[weights.size() - 1 - zeros] == 0.0f)
    ++zeros;
  weights = std::vector<float>(weights.begin() + static_cast<std::ptrdiff_t>(zeros),
                               weights.end() - static_cast<std::ptrdiff_t>(zeros));
  // Colour channels by the lens kernel; alpha passes through (1 at the centre).
  std::vector<float> taps(weights.size() * 4, 0.0f);
  for (std::size_t j = 0; j < weights.size(); ++j) {
    taps[j * 4] = taps[j * 4 + 1] = taps[j * 4 + 2] = weights[j];
    // The middle tap is the only one with an alpha weight: with three taps that is index 1.
    taps[j * 4 + 3] = j == weights.size() / 2 ? 1.0f : 0.0f;
  }
  return taps;
}

void FilmGrainKernel::process() {
  const auto source = get_source();
  const auto destination = get_destination();
  // A missing texture means there is nothing to do here, whereas process_runs() throws.
  if (!source || !destination) return;
  const auto& grain = state_.grain_options;
  const float e = grain_canvas_scale();
  const TextureDesc canvas =
      grain_texture_desc(destination->get_desc(), e, get_max_texture_size(TextureDesc::Type::texture2d));
  const void* queue = get_command_queue();

  // The source's lumas first: an in-place pre-blur overwrites the source.
  const std::uint64_t width = source->get_width(), height = source->get_height();
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  const auto lumas = TexturePool::shared().buffer(queue, width * height * sizeof(float));
  const float radius = grain_radius(grain, e);
  const std::vector<float> taps = folded_lens_taps(grain, radius, source->get_desc(), destination->get_desc());
  auto tap_count = static_cast<std::int32_t>(taps.size() / 4);
  // With the lens kernel folded in, the lumas' pass also makes the blur's row pass, each work
  // group from one line of the frame (with the taps' reach) in local memory; the tiled pass
  // finishes with the column pass.
  const auto line_bytes = [&](std::uint64_t items) {
    // A group's line holds its own texels plus the reach of the taps, at four floats each: 64
    // items and 9 taps need (256 + 8) * 16 = 4224 bytes.
    return (kLineTexels * items + static_cast<std::uint64_t>(tap_count) - 1) * 4 * sizeof(float);
  };
  // Starts at no more than 64 items and is halved until the line fits in local memory.
  std::uint64_t items = std::min<std::uint64_t>(64, luma_rows_->get_max_work_group_size());
  while (items > 1 && line_bytes(items) > get_local_memory_size()) items /= 2;
  if (line_bytes(items) > get_local_memory_size()) tap_count = 0;  // a line this long: the blur of its own
  std::shared_ptr<MemoryHolder> rows;
  bool blurred = false;
  if (tap_count > 0) {
    // The taps are uploaded again only when the weights differ from the host copy, so an unchanged
    // radius reuses the buffer between frames.
    if (!taps_ || taps != taps_host_) {
      taps_host_ = taps;
      taps_ = MemoryHolder::Make(queue, taps.data(), taps.size() * sizeof(float), 1);
    }
    rows = texel_buffer(queue, width, height);
    luma_rows_->set_group_size(items, 1);
    luma_rows_->execute([&](CommandEncoder& encoder) {
      encoder.set(source, 0);
      encoder.set(lumas, 1);
      encoder.set(rows, 2);
      encoder.set(taps_, 3);
      encoder.set(tap_count, 4);
      encoder.set_local(line_bytes(items), 5);
      return texel_quads(width, height);
    });
  } else {
    lumas_->execute([&](CommandEncoder& encoder) {
      encoder.set(source, 0);
      encoder.set(lumas, 1);
      return CommandEncoder::Size{width, height, 1};
    });
    // The result decides which texture the tiled pass reads.
    blurred = impl::grain_pre_blur(*this, grain, radius, source, destination);
  }

  // The local buffers bound below are sized from this same group, so the group size and the three
  // byte counts must change together.
  const auto group = tile_group(get_local_memory_size(), tiled_->get_max_work_group_size());
  tiled_->set_group_size(group.width, group.height);
  tiled_->execute([&](CommandEncoder& encoder) {
    // Without a pre-blur the overlay reads the source itself: no pass reads an unwritten destination.
    encoder.set(blurred ? destination : source, 0);
    encoder.set_output(destination, 1);
    encoder.set(lumas, 2);
    encoder.set(w, 3);
    encoder.set(h, 4);
    // The grain picture exists only as a size here; the pass makes the texels it needs in local
    // memory.
    encoder.set(static_cast<std::int32_t>(canvas.width), 5);
    encoder.set(static_cast<std::int32_t>(canvas.height), 6);
    // The noise takes slots 7 to 13 and the overlay 14 to 18, so an argument added to either
    // helper shifts the mask and all that follows.
    set_noise_arguments(encoder, options_, *timer_, 7);
    set_overlay_arguments(encoder, grain, 14);
    bind_overscan_mask(encoder, 19, queue);
    encoder.set(static_cast<std::uint32_t>(canvas.pixel_format == TextureDesc::PixelFormat::half_float), 20);
    encoder.set_local(tile_lines_bytes(group.width, group.height), 21);
    encoder.set_local(tile_texels_bytes(group.width, group.height), 22);
    encoder.set_local(tile_lumas_bytes(group.width, group.height), 23);
    // Without a folded blur the lumas stand in for the unread row pass and taps.
    encoder.set(rows ? rows : lumas, 24);
    encoder.set(rows ? taps_ : lumas, 25);
    // A count of zero tells the pass to leave slots 24 and 25 unread.
    encoder.set(rows ? tap_count : std::int32_t{0}, 26);
    encoder.set(static_cast<std::int32_t>(QVRT_ADDRESS_CLAMP), 27);
    encoder.set(static_cast<std::uint32_t>(destination->get_desc().pixel_format == TextureDesc::PixelFormat::half_float), 28);
    return impl::grain_runs(destination->get_width(), destination->get_height());
  });
}

}  // namespace lumidrex
