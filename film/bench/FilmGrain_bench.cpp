// The film grain of one frame in F (BenchUnit.h), on the picture-like frame, default grain
// settings but the resampler scale: `tiled` is the one pass the chain runs (FilmGrainKernel), the
// two-pass form the generator writing a whole canvas texture (leased once, as a warm pool
// would), the pre-blur and the resampler, both with the same seeded timer in each iteration.
// `ms` is the path's time, `blur` the pre-blur that both paths run (in F), `noise` film_grain_run alone over the frame's whole canvas, `read_share` the share of the
// canvas the frame's boxes read, so noise * read_share is the floor of any grain pass.
// `max_diff`: the benchmarked path's output against the two-pass output of the same seed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>

#include "BenchUnit.h"
#include "lumidrex/film/effects/FilmGrain.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/state/RangeHelpers.h"

namespace {

using namespace lumidrex;

constexpr std::uint32_t kSeed = 29;

// Distinct canvas lines that the 3 x 3 boxes of `size` frame pixels read along one axis.
std::uint64_t lines_read(int size, int canvas, float scale) {
  const float reach = static_cast<float>(canvas) * (1.0f / scale);
  std::set<int> lines;
  for (int x = 0; x < size; ++x) {
    const float place = size > 1 ? static_cast<float>(x) * (1.0f / static_cast<float>(size - 1)) : 0.0f;
    const int centre = static_cast<int>(place * reach);
    for (int k = -1; k <= 1; ++k) lines.insert(std::clamp(centre + k, 0, canvas - 1));
  }
  return lines.size();
}

struct GrainFrame {
  const void* queue;
  states::Grain grain;
  TextureDesc canvas;
  std::shared_ptr<TextureHolder> source, destination, canvas_texture;
  std::unique_ptr<FilmGrainKernel> tiled;
  std::unique_ptr<FilmGrainGenerator> generator;
  std::unique_ptr<impl::FilmGrainKernelImpl> resampler;

  GrainFrame(int width, int height, float resampler_scale)
      : queue(gpu_device_cache::instance().get_default_command_queue()) {
    // The record's value for a resampler scale from 1 to 2.5.
    grain.scale.value = 1.0f + (resampler_scale - 1.0f) / 1.5f * 47.0f;
    source = bench::frame_texture(queue, bench::FrameKind::picture, width, height);
    destination = TextureHolder::Make(queue, source->get_desc());
    State state;
    state.grain_options = grain;
    tiled = std::make_unique<FilmGrainKernel>(queue, state, source, destination, true);
    generator = std::make_unique<FilmGrainGenerator>(queue, FilmGrainGenerator::options_of(grain), source, nullptr, true);
    const float e = FilmGrainKernel::canvas_scale(static_cast<float>(width), static_cast<float>(height), grain.canvas_size);
    canvas = FilmGrainKernel::grain_texture_desc(source->get_desc(), e,
                                                 generator->get_max_texture_size(TextureDesc::Type::texture2d));
    canvas_texture = TextureHolder::Make(queue, canvas);
    resampler = std::make_unique<impl::FilmGrainKernelImpl>(queue, grain, nullptr, nullptr, canvas_texture, nullptr, true);
  }

  void run_tiled(const std::shared_ptr<GrainTimer>& timer, const std::shared_ptr<TextureHolder>& out) {
    tiled->set_timer(timer);
    tiled->process(source, out);
  }

  void run_two_pass(const std::shared_ptr<GrainTimer>& timer, const std::shared_ptr<TextureHolder>& out) {
    generator->set_timer(timer);
    generator->process(source, canvas_texture);
    const float e = FilmGrainKernel::canvas_scale(static_cast<float>(out->get_width()),
                                                  static_cast<float>(out->get_height()), grain.canvas_size);
    const bool blurred = impl::grain_pre_blur(*resampler, grain, FilmGrainKernel::grain_radius(grain, e), source, out);
    resampler->process(blurred ? out : source, out);
  }
};

// Args: width, height, resampler scale in hundredths, path (0 two-pass, 1 tiled).
void BM_FilmGrain(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const float scale = static_cast<float>(state.range(2)) / 100.0f;
  const bool tiled = state.range(3) != 0;
  GrainFrame f(width, height, scale);
  bench::CopyUnit unit(f.queue, width, height);
  const auto options = FilmGrainGenerator::options_of(f.grain);
  const int canvas_width = static_cast<int>(f.canvas.width), canvas_height = static_cast<int>(f.canvas.height);
  const std::uint64_t runs = (f.canvas.width + 7) / 8;
  const auto sums = MemoryHolder::Make(f.queue, runs * f.canvas.height * sizeof(float));
  Function noise(f.queue, "kernel_bench_grain_noise", true, "bench/film_bench.cl");
  const auto noise_run = [&] {
    noise.execute([&](CommandEncoder& e) {
      e.set(sums, 0);
      e.set(std::int32_t{canvas_width}, 1);
      e.set(std::int32_t{canvas_height}, 2);
      e.set(options.cluster_size, 3);
      e.set(options.scale, 4);
      e.set(options.color, 5);
      e.set(options.rotation, 6);
      e.set(0.37f, 7);
      return CommandEncoder::Size{runs, f.canvas.height, 1};
    });
  };
  const auto timer = std::make_shared<GrainTimer>(kSeed);
  const auto path = [&] { tiled ? f.run_tiled(timer, f.destination) : f.run_two_pass(timer, f.destination); };
  const auto blurred = TextureHolder::Make(f.queue, f.source->get_desc());
  const float radius = FilmGrainKernel::grain_radius(
      f.grain, FilmGrainKernel::canvas_scale(static_cast<float>(width), static_cast<float>(height), f.grain.canvas_size));
  const auto blur = [&] { impl::grain_pre_blur(*f.resampler, f.grain, radius, f.source, blurred); };
  path();  // warm-up: kernel lookups, pool buffers
  noise_run();
  blur();
  bench::Samples in_f, ms, blur_f, noise_f, unit_ms;
  for (auto _ : state) {
    const double mine = bench::seconds_of(path);
    const double blur_seconds = bench::seconds_of(blur);
    const double floor = bench::seconds_of(noise_run);
    const double copy = unit.seconds();
    in_f.add(mine / copy);
    ms.add(mine * 1e3);
    blur_f.add(blur_seconds / copy);
    noise_f.add(floor / copy);
    unit_ms.add(copy * 1e3);
  }
  in_f.report(state, "F");
  ms.report(state, "ms");
  blur_f.report(state, "blur");
  noise_f.report(state, "noise");
  state.counters["F_ms"] = unit_ms.median();
  state.counters["read_share"] =
      static_cast<double>(lines_read(width, canvas_width, remap_parameter(f.grain.scale)) *
                          lines_read(height, canvas_height, remap_parameter(f.grain.scale))) /
      (static_cast<double>(canvas_width) * canvas_height);

  // The output of this path against the two-pass output, with the same seed.
  const auto reference = TextureHolder::Make(f.queue, f.source->get_desc());
  f.run_two_pass(std::make_shared<GrainTimer>(kSeed), reference);
  tiled ? f.run_tiled(std::make_shared<GrainTimer>(kSeed), f.destination)
        : f.run_two_pass(std::make_shared<GrainTimer>(kSeed), f.destination);
  state.counters["max_diff"] = bench::max_difference(f.destination, reference);
}

BENCHMARK(BM_FilmGrain)
    ->ArgNames({"w", "h", "scale", "tiled"})
    ->ArgsProduct({{3840}, {2160}, {100}, {0, 1}})
    ->ArgsProduct({{1920}, {1080}, {100}, {0, 1}})
    ->ArgsProduct({{640}, {360}, {100}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {250}, {0, 1}})
    ->ArgsProduct({{1920}, {1080}, {175}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(9);

}  // namespace
