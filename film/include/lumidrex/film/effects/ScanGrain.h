#pragma once
// Scan grain: the lighter grain. After the film grain's pre-blur, gradient noise is computed per
// frame pixel (no grain texture, no clusters, no visible-frame mask), sized against a
// 1920 x 1080 reference, and laid over the softened picture by tone.

#include <memory>

#include "lumidrex/film/effects/FilmGrain.h"

namespace lumidrex {

// kernel_scan_grain; reads grain_options.
class ScanGrainKernel : public StateKernel {
 public:
  ScanGrainKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                  const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                  const std::string& library_path = {});
  ~ScanGrainKernel() override;

  // Keeps the State and recomputes the generator options (of which cluster_size, colored,
  // color and rotation are used); the reference canvas stays the constructor's.
  void set_state(const State& state) override;
  using StateKernel::process;
  // Nothing without a source or destination. Source and destination may be one texture. One
  // launch over the destination: 2 scale, 3 amount, 4 shadows, 5 midtones, 6 highlights,
  // 7 cluster_size, 8 colored, 9 color, 10 rotation, 11 a new timer.
  void process() override;

  // The scan grain's process-wide timer source.
  static const std::shared_ptr<GrainTimer>& shared_timer();
  // For tests: the timer source of this kernel.
  void set_timer(const std::shared_ptr<GrainTimer>& timer) { timer_ = timer; }

  const FilmGrainGenerator::Options& get_options() const { return options_; }

  // max(width / 1920, height / 1080) 2.4 d, d the normalised scale (the second ratio where
  // the first is not a number).
  static float noise_scale(float width, float height, const states::Grain& grain);
  // max(d c / e, 0) 1.87 r: e the canvas scale, c the remapped resolution factor, r the
  // optical response of the amount.
  static float grain_radius(const states::Grain& grain, float canvas_scale);

 private:
  states::Grain::CanvasSize canvas_;
  FilmGrainGenerator::Options options_;
  std::shared_ptr<GrainTimer> timer_;
};

}  // namespace lumidrex
