#pragma once
// Film grain: the grain of an emulsion at the film's own resolution. Per frame the picture is
// softened by a film-resolution blur, grain of gradient noise is generated at film-canvas
// resolution, and the grain, box-filtered back to the frame, is laid over the softened picture
// by tone, only inside the visible frame. The film kernel does the last two in one pass that
// makes only the canvas texels its pixels read (kernel_film_grain_tiled); the generator and the
// resampler do them in two passes through a whole canvas texture, the same grain.

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/OverscanMask.h"

namespace lumidrex {

// The random timers of the grain launches: a 32-bit Mersenne Twister and a uniform double in
// [0, 1), under a lock so that render threads may share one. Each grain effect has a
// process-wide one seeded from the random device; a test seeds its own for repeatable grain.
class GrainTimer {
 public:
  GrainTimer();
  explicit GrainTimer(std::uint32_t seed);

  // The next timer, as a float.
  float next();
  void seed(std::uint32_t value);

 private:
  std::mutex mutex_;
  std::mt19937 engine_;
};

// kernel_film_grain_generator: writes the grain texture (its destination, neutral grain 0.5),
// reading the frame (its source) for the luma that mixes the two noise layers.
class FilmGrainGenerator : public Kernel {
 public:
  struct Options {
    std::uint32_t is_clustered = 1;
    float cluster_size = 1.6f;
    float scale = 1.0f;
    std::uint32_t colored = 1;
    float color = 1.0f;
    float rotation = 1.0f;
  };

  // Clustered and coloured always; scale clamped to [0.5, 1.4]; colour normalised when the
  // grain is coloured, else 1 (green and blue fully their own).
  static Options options_of(const states::Grain& grain);
  // The film grain's process-wide timer source.
  static const std::shared_ptr<GrainTimer>& shared_timer();

  FilmGrainGenerator(const void* command_queue, const Options& options, const std::shared_ptr<TextureHolder>& source,
                     const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                     const std::string& library_path = {});
  ~FilmGrainGenerator() override;

  void set_options(const Options& options) { options_ = options; }
  const Options& get_options() const { return options_; }
  // Where the timers come from; the shared source unless a test gives its own.
  void set_timer(const std::shared_ptr<GrainTimer>& timer) { timer_ = timer; }

  using Kernel::process;
  // One launch over runs of the destination (impl::process_runs); needs both textures.
  void process() override;
  // 2 is_clustered, 3 cluster_size, 4 scale, 5 colored, 6 color, 7 rotation, 8 a new timer.
  void setup(CommandEncoder& encoder) override;

 private:
  Options options_;
  std::shared_ptr<GrainTimer> timer_;
};

namespace impl {

// kernel_film_grain_resampler: the frame (source) with the grain texture laid over it by tone,
// into the destination. Reads, of the texture it writes, only each pixel's own texel, so it
// may run in place.
class FilmGrainKernelImpl : public lumidrex::Kernel {
 public:
  FilmGrainKernelImpl(const void* command_queue, const states::Grain& grain,
                      const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
                      const std::shared_ptr<TextureHolder>& grain_texture,
                      const std::shared_ptr<TextureHolder>& overscan_mask, bool wait_until_completed,
                      const std::string& library_path = {});
  ~FilmGrainKernelImpl() override;

  void set_grain(const states::Grain& grain) { grain_ = grain; }
  void set_grain_texture(const std::shared_ptr<TextureHolder>& texture) { grain_texture_ = texture; }
  // Empty: the 1x1 placeholder, no mask.
  void set_overscan_mask(const std::shared_ptr<TextureHolder>& mask) { overscan_mask_.set(mask); }

  using lumidrex::Kernel::process;
  // One launch over runs of the destination (process_runs); needs both textures.
  void process() override;
  // 2 the grain texture, 3 scale (remapped), 4 to 7 the optical responses of amount, shadows,
  // midtones and highlights, 8 the overscan mask. Throws without a grain texture.
  void setup(CommandEncoder& encoder) override;

 private:
  states::Grain grain_;
  std::shared_ptr<TextureHolder> grain_texture_;
  MaskArgument overscan_mask_;
};

// The grain kernels give each work item a run of eight texels along a row: the grid of a
// texture of width x height is ceil(width / 8) x height.
CommandEncoder::Size grain_runs(std::uint64_t width, std::uint64_t height);
// One launch of kernel over the runs of its destination: source at 0, destination at 1, then
// setup. Throws without either texture.
void process_runs(lumidrex::Kernel& kernel);

// The grain's pre-blur of source into destination on the owner's queue, with its wait flag and
// library path: optical resolution for negative stock (resolution_type 0), else the fast blur.
// Returns false, running nothing, when the radius is not positive or the blur would leave every
// pixel as it is: the picture to overlay is then the source itself.
bool grain_pre_blur(const lumidrex::Kernel& owner, const states::Grain& grain, float radius,
                    const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination);

}  // namespace impl

// The film kernel of the film grain. Its Kernel base carries "kernel_lumidrex_pass", which it
// never launches: process() writes the source's lumas into a buffer, runs the pre-blur (folded
// into its own passes where folded_lens_taps says so), then kernel_film_grain_tiled, whose pixels
// equal those of the pre-blur, generator and resampler run on a canvas texture of
// grain_texture_desc with the same timer.
class FilmGrainKernel : public StateKernel, public OverscanMask {
 public:
  FilmGrainKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                  const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                  const std::string& library_path = {});
  ~FilmGrainKernel() override;

  // Keeps the State and recomputes the generator options; the reference canvas stays the
  // constructor's.
  void set_state(const State& state) override;
  using StateKernel::process;
  // Nothing without a source or destination. Source and destination may be one texture.
  void process() override;
  // For tests: the timer source of this kernel's grain launches.
  void set_timer(const std::shared_ptr<GrainTimer>& timer) { timer_ = timer; }
  // Also the flag of the kernel's launches.
  void set_wait_completed(bool wait) override;

  const FilmGrainGenerator::Options& get_options() const { return options_; }
  const states::Grain::CanvasSize& get_canvas() const { return canvas_; }

  // e = max(cw / width, ch / height), the second ratio where the first is not a number.
  static float canvas_scale(float width, float height, const states::Grain::CanvasSize& canvas);
  // The same for a frame that is a window of a larger full frame: e = max(fw cw / width,
  // fh ch / height), with fw and fh the window's width and height as fractions of the full frame.
  static float canvas_scale(float width, float height, const states::Grain::CanvasSize& canvas, float width_fraction,
                            float height_fraction);
  // e of the destination, taking the window of the kernel's region record when it has one.
  float grain_canvas_scale() const;
  // max(d c / e, 0) k (0.3 f^2 + 0.7 f + 0.05): d the normalised scale, c the remapped
  // resolution factor, f the normalised amount, k 1.2 for positive stock, else 1.6.
  static float grain_radius(const states::Grain& grain, float canvas_scale);
  // The frame's description scaled by e (truncated, capped per axis at max_size), in the
  // work pixel format, device-only: the canvas of the grain.
  static TextureDesc grain_texture_desc(const TextureDesc& frame, float canvas_scale,
                                        const CommandEncoder::Size& max_size);
  // The work group (width x height items) of the tiled pass: the first of 16 x 16, 16 x 8,
  // 8 x 8, ... 1 x 1 within max_items whose local memory fits local_memory bytes.
  static CommandEncoder::Size tile_group(std::uint64_t local_memory, std::uint64_t max_items);
  // The tiled pass's local memory for a group of width x height items: its line lists, its
  // texels (three planes of 3 height rows of 24 width floats) and the frame's lumas
  // interpolated along the frame rows it reads (6 height rows of 24 width floats).
  static std::uint64_t tile_lines_bytes(std::uint64_t width, std::uint64_t height);
  static std::uint64_t tile_texels_bytes(std::uint64_t width, std::uint64_t height);
  static std::uint64_t tile_lumas_bytes(std::uint64_t width, std::uint64_t height);
  // The taps (one float4 each: the lens kernel of the radius for the colour channels, alpha
  // passed through) of the negative stock's pre-blur when process() folds it into its own
  // passes (the lumas' pass makes the row pass, the tiled pass the column pass): a destination of the source's size in float or half float
  // texels, which the blur's result would be written to; the kernel's zero taps at both ends
  // left out (they add nothing to a finite sum). Empty when the blur is not folded
  // (positive stock, other formats or sizes) or runs not at all.
  static std::vector<float> folded_lens_taps(const states::Grain& grain, float radius, const TextureDesc& source,
                                             const TextureDesc& destination);

 private:
  states::Grain::CanvasSize canvas_;
  FilmGrainGenerator::Options options_;
  std::shared_ptr<GrainTimer> timer_;
  std::unique_ptr<Function> lumas_;
  std::unique_ptr<Function> tiled_;
  std::unique_ptr<Function> luma_rows_;
  std::vector<float> taps_host_;
  std::shared_ptr<MemoryHolder> taps_;
};

}  // namespace lumidrex
