#pragma once
// Bloom: the soft light that spills from bright, contrasty edges into their surroundings. The
// passes run on a copy of the frame scaled to bloom_options.basic_size rows; the last one adds
// the glow to the full-size frame.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/effects/LightEffectKernel.h"

namespace lumidrex {

// kernel_glowReveresedEdges (is_inverse 1) from the source into the destination, then a
// FastBlur of the radius on the destination. Built on the embedded program with the library's
// default wait flag.
class FilmBloomInverseMask : public Kernel {
 public:
  FilmBloomInverseMask(const void* command_queue, float radius, const std::shared_ptr<TextureHolder>& source,
                       const std::shared_ptr<TextureHolder>& destination);
  ~FilmBloomInverseMask() override;

  using Kernel::process;
  void process() override;
  // 2 is_inverse (1).
  void setup(CommandEncoder& encoder) override;

  float get_radius() const { return radius_; }

 private:
  float radius_;
};

// The emitting highlights: kernel_glowUpperThreshold from the source into the destination D,
// the inverse mask of D, a FastBlur of D by `diffusion`, kernel_glowBrightness on D and
// kernel_glowBlendInverseMask on D with the inverse mask (which damps large bright areas).
class FilmBloomEmitterKernel : public Kernel {
 public:
  struct Options {
    float upper = 0.0f;                // luma from which colours emit at full strength
    float diffusion = 0.0f;            // blur radius of the emission
    float brightness = 0.0f;           // gain, 2.5 x brightness stops
    float inverse_edge_radius = 0.0f;  // blur radius of the inverse mask
    float falloff = 0.0f;              // 1 - the scale of colours below upper
  };

  FilmBloomEmitterKernel(const void* command_queue, const Options& options,
                         const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                         const std::string& library_path = {});
  ~FilmBloomEmitterKernel() override;

  using Kernel::process;
  void process() override;
  // 2 upper, 3 falloff.
  void setup(CommandEncoder& encoder) override;

  const Options& get_options() const { return options_; }
  // Sees "threshold", "inverse", "diffused" and "brightness".
  void set_stage_observer(StageObserver observer) { observer_ = std::move(observer); }

 private:

  Options options_;
  std::shared_ptr<TextureHolder> inverse_;  // a pool texture of the source's description
  FilmBloomInverseMask inverse_mask_;
  Kernel brightness_;
  Kernel inverse_blend_;
  StageObserver observer_;
};

// kernel_glowBlender over the passes below; reads bloom_options. Binds the visible-frame mask
// of its OverscanMask mix-in (set_overscan_mask), which multiplies only the glow.
class FilmBloomKernel : public LightEffectKernel {
 public:
  FilmBloomKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                  const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                  const std::string& library_path = {});
  ~FilmBloomKernel() override;

  // 2 source, 3 mask (the emission), 4 mode, 5 lights_mask_level, 6 impact, 7 saturation,
  // 8 overscan mask; the glow at 0 is bound by process().
  void setup(CommandEncoder& encoder) override;

 private:
  void process_folded(const std::shared_ptr<TextureHolder>& source,
                      const std::shared_ptr<TextureHolder>& destination) override;
  // The stage passes, at the working size, with pool textures that go back at the end:
  // box-average resample, edge map (EdgesDetector), emission (FilmBloomEmitterKernel), emission
  // kept near the edges (kernel_glowMaskBlender), glow blur (FastBlur, 36 x diffusion_amount);
  // then the glow blend from the glow into the destination. Without a source the resample
  // throws "get_encoder_size must be defined for kernel: kernel_box_average". The stage observer
  // sees "working", "edges", the emitter's stages, "emission", "masked" and "glow", in that order.
  void process_stages() override;
  void release_work_textures() override;

  // The sub-functions are made per frame, so that no encoder keeps a work texture leased.
  // Work textures of the running process(); empty between frames.
  std::shared_ptr<TextureHolder> working_, glow_, edges_, emission_;
};

}  // namespace lumidrex
