// Halation, bloom and their mixer, and the chromatic-aberration reduction, on the picture-like
// frame at 1920x1080 and 3840x2160, in F (BenchUnit.h): folded passes, and for comparison the
// stage passes (each pass on a work texture of its own, the form before the folded one). After
// the timed runs each output is compared with the stage passes' output: max_diff, and the
// benchmark fails beyond the stated bound.

#include <benchmark/benchmark.h>

#include "BenchUnit.h"
#include "lumidrex/film/effects/Bloom.h"
#include "lumidrex/film/effects/CAReduction.h"
#include "lumidrex/film/effects/Halation.h"
#include "lumidrex/film/effects/HalationBloomMixer.h"
#include "lumidrex/film/processor/FusedPass.h"

namespace {

using namespace lumidrex;

using Frame = bench::PictureFrame;

// Times the kernel's folded passes (or with `stages` its stage passes, the form before them),
// then checks the output against the stage passes.
template <class K>
void check(benchmark::State& state, Frame& f, const State& look, double bound) {
  K reference(f.queue, look, f.source, f.reference, true);
  reference.set_stage_passes(true);
  reference.process();
  const double diff = bench::max_difference(f.destination, f.reference);
  state.counters["max_diff"] = diff;
  if (!(diff <= bound)) state.SkipWithError(("output differs from the stage passes by " + std::to_string(diff)).c_str());
}
template <class K>
void time_and_check(benchmark::State& state, Frame& f, const State& look, bool stages, double bound) {
  K kernel(f.queue, look, f.source, f.destination, true);
  kernel.set_stage_passes(stages);
  bench::time_in_f(state, [&] { kernel.process(); }, *f.unit);
  check<K>(state, f, look, bound);
}

// The bound of a folded output against the stage passes': one step of a half-float work
// texture at values up to 2 (a value rounded the other way there).
constexpr double kBound = 1e-3;

// Args: width, height, effects (0 halation, 1 bloom, 2 both through the mixer), stage passes.
void BM_HalationBloom(benchmark::State& state) {
  auto& f = bench::picture_frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  State look;
  look.halation_options.enabled = true;
  look.bloom_options.enabled = true;
  const bool stages = state.range(3) != 0;
  switch (state.range(2)) {
    case 0: time_and_check<HalationKernel>(state, f, look, stages, kBound); break;
    case 1: time_and_check<FilmBloomKernel>(state, f, look, stages, kBound); break;
    default: time_and_check<HalationBloomMixer>(state, f, look, stages, kBound); break;
  }
}

// Args: width, height, form: 0 the kernel alone (maps and its final pass), 1 its stage passes,
// 2 the first step of a fused pass (maps and the pass), 3 the maps alone (unchecked).
void BM_CAReduction(benchmark::State& state) {
  auto& f = bench::picture_frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  State look;
  look.input.ca_reduction.enabled = true;
  const auto form = state.range(2);
  if (form < 2) {
    time_and_check<CAReductionKernel>(state, f, look, form == 1, kBound);
    return;
  }
  const auto ca = std::make_shared<CAReductionKernel>(f.queue, look, nullptr, nullptr, true);
  FusedPass pass(f.queue, true);
  pass.set_kernels({ca});
  bench::time_in_f(
      state,
      [&] {
        if (form == 2) {
          pass.process(f.source, f.destination);
        } else {
          ca->prepare(f.source, f.destination);
          ca->release();
        }
      },
      *f.unit);
  if (form == 2) check<CAReductionKernel>(state, f, look, kBound);
}

BENCHMARK(BM_HalationBloom)
    ->ArgsProduct({{1920}, {1080}, {0, 1, 2}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {0, 1, 2}, {0, 1}})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CAReduction)
    ->ArgsProduct({{1920}, {1080}, {0, 1, 2, 3}})
    ->ArgsProduct({{3840}, {2160}, {0, 1, 2, 3}})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
