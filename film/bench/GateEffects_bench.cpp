// The overscan (with the vignette under its gate), the film damage (its three built-in types,
// over the overscan's mask) and the gate weave at 1920x1080 and 3840x2160 on the picture-like
// frame, in F (BenchUnit.h): each as the chain runs it, and beside it the form before (the
// overscan's separate kernels, the damage's in-place stages over the whole frame). After the
// timed runs each output is compared with the earlier form's of the same seeds: max_diff, and
// the benchmark fails beyond float rounding (0 for the damage and the weave).

#include <benchmark/benchmark.h>

#include <map>

#include "BenchUnit.h"
#include "lumidrex/film/damage/PatchKernel.h"
#include "lumidrex/film/effects/FilmDamage.h"
#include "lumidrex/film/effects/GateWeave.h"
#include "lumidrex/film/effects/Overscan.h"
#include "lumidrex/film/gate/GateCache.h"
#include "lumidrex/gpu/opencl/OpenCL.h"

namespace {

using namespace lumidrex;

using Frame = bench::PictureFrame;

// The overscan and vignette of the every-effect look; its mask is what the damage reads.
State look() {
  State s;
  s.vignette_options.enabled = true;
  s.overscan.enabled = true;
  s.film_damage.enabled = true;
  s.gate_weave.include = s.gate_weave.enabled = true;
  s.gate_weave.scale = 0.98f;
  s.gate_weave.translate_x = 0.002f;
  s.gate_weave.translate_y = -0.001f;
  s.gate_weave.angle = 0.002f;
  return s;
}

void seed(std::uint64_t value) {
  seed_patch_random(value);
  gates_cache_instance()->seed(value);
}

// The overscan's mask of a frame, made once.
std::shared_ptr<TextureHolder> overscan_mask(Frame& f) {
  static std::map<const Frame*, std::shared_ptr<TextureHolder>> masks;
  auto& mask = masks[&f];
  if (!mask) {
    OverscanKernel overscan(f.queue, look(), f.source, f.reference, true);
    overscan.process();
    mask = overscan.get_overscan_mask();
  }
  return mask;
}

// One kernel's output against the earlier form's, seeded alike, within `bound`.
void check(benchmark::State& state, Frame& f, const std::function<void(bool)>& run, double bound) {
  seed(3);
  run(false);
  std::swap(f.destination, f.reference);
  seed(3);
  run(true);
  std::swap(f.destination, f.reference);
  const double diff = bench::max_difference(f.destination, f.reference);
  state.counters["max_diff"] = diff;
  if (!(diff <= bound)) state.SkipWithError(("output differs from the earlier form by " + std::to_string(diff)).c_str());
}

// Args: width, height, effect (0 overscan, 1 film damage, 2 gate weave), earlier form.
void BM_GateEffects(benchmark::State& state) {
  auto& f = bench::picture_frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const bool earlier = state.range(3) != 0;
  const State s = look();
  std::function<void(bool)> run;
  switch (state.range(2)) {
    case 0:
      run = [&](bool before) {
        OverscanKernel kernel(f.queue, s, f.source, f.destination, true);
        kernel.set_one_pass(!before);
        kernel.process();
      };
      break;
    case 1: {
      const auto mask = overscan_mask(f);
      run = [&, mask](bool before) {
        FilmDamageKernel kernel(f.queue, s, f.source, f.destination, true);
        kernel.set_overscan_mask(mask);
        kernel.set_in_place_boxes(!before);
        kernel.process();
      };
      break;
    }
    default:
      run = [&](bool before) {
        GateWeaveKernel kernel(f.queue, s, f.source, f.destination, true);
        kernel.set_runs(!before);
        kernel.process();
      };
      break;
  }
  // The gate cache decodes each gate frame and strip on its first request at a size: enough
  // frames first that every later one finds its pieces.
  if (state.range(2) == 0)
    for (int i = 0; i < 40; ++i) run(earlier);
  bench::time_in_f(state, [&] { run(earlier); }, *f.unit);
  // The overscan's separate overlays read texels bilinearly at normalised texel centres, a
  // position rounded by up to w x 2^-24 texels; the picture's neighbours lie up to 2 apart.
  check(state, f, run, state.range(2) != 1 ? static_cast<double>(state.range(0)) * 0x1p-22 * 2.0 : 0.0);
}

BENCHMARK(BM_GateEffects)
    ->ArgsProduct({{1920}, {1080}, {0, 1, 2}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {0, 1, 2}, {0, 1}})
    ->ArgNames({"w", "h", "effect", "before"})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
