// The whole film pipeline per frame, as the plug-in runs it (a new processor::Film for each
// frame's State), at 1920x1080 and 3840x2160 RGBA float, beside one frame copy
// (kernel_lumidrex_pass) timed in the same iterations: "vs_copy" is the frame's time over the
// copy's. BM_FilmStages times each kernel of a look's chain alone, BM_FilmBuild the making of
// the pipeline.
//
// The ffmpeg chain of comparable work is film/bench/ffmpeg_film_chain.sh.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lumidrex/film/RepositoryDefaults.h"
#include "lumidrex/film/animation/StateAnimator.h"
#include "lumidrex/film/processor/Film.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/testing/ProfileFixtures.h"

namespace {

using namespace lumidrex;
using Clock = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A stock of three exposures in a temporary container (film and print media), removed at exit.
struct Stock {
  std::filesystem::path container;
  Stock() {
    container = std::filesystem::temp_directory_path() / ("lumidrex-film-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(container / "LUTs/film");
    using test::fixtures::LutVariant;
    std::ofstream(container / "LUTs/film/stock.mlut") << test::fixtures::film_profile_packet(
        "stock", {LutVariant::darker, LutVariant::identity, LutVariant::brighter}, 8);
  }
  ~Stock() { std::filesystem::remove_all(container); }
};

// A frame of random colours with highlights, its destination and the copy unit, per size.
struct Frame {
  const void* queue = nullptr;
  std::shared_ptr<TextureHolder> source, destination;
  std::unique_ptr<PassKernel> copy;

  Frame(int width, int height) {
    queue = gpu_device_cache::instance().get_default_command_queue();
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(0.0f, 1.2f);
    for (auto& p : pixels) p = dist(rng);
    TextureDesc d;
    d.width = static_cast<std::uint64_t>(width);
    d.height = static_cast<std::uint64_t>(height);
    source = TextureHolder::Make(queue, d, pixels.data());
    destination = TextureHolder::Make(queue, d);
    copy = std::make_unique<PassKernel>(queue, source, destination, true);
  }
};

Frame& frame(int width, int height) {
  static std::map<int, std::unique_ptr<Frame>> frames;
  auto& f = frames[width];
  if (!f) f = std::make_unique<Frame>(width, height);
  return *f;
}

enum Look { kDefault = 0, kAllEffects = 1, kAllWithOverlays = 2 };

// Every tool of the look on, with settings off neutral; the analysis overlays only when asked.
State look(Look which) {
  install_repository_defaults();
  State s;
  if (which == kDefault) return s;
  static Stock stock;
  s.input.enabled = s.input.developer.enabled = s.input.ca_reduction.enabled = true;
  s.input.wb.temperature.value = 20.0f;
  s.input.developer.contrast.value = 20.0f;
  s.film_compression.enabled = true;
  s.film.enabled = true;
  s.film.iso_index = 0.5f;
  s.film.profile.storage_dir_path = stock.container.string();
  s.film.profile.local_path = "LUTs/film/stock.mlut";
  auto& print = s.print_options;
  print.enabled = print.cineon_print_space = true;
  print.exposure = 0.5f;
  print.print_media.profile.storage_dir_path = stock.container.string();
  print.print_media.profile.local_path = "LUTs/film/stock.mlut";
  print.print_media.profile.is_exist = true;
  print.color_head.enabled = print.toning.enabled = true;
  print.color_head.yellow.value = 10.0f;
  print.toning.midtones.value = 30.0f;
  s.expand.enabled = true;
  s.grain_options.enabled = true;
  s.halation_options.enabled = s.bloom_options.enabled = true;
  s.vignette_options.enabled = true;
  s.overscan.enabled = true;
  s.film_damage.enabled = true;
  s.film_breath.include = s.film_breath.enabled = true;
  s.gate_weave.include = s.gate_weave.enabled = true;
  s.output.false_colors.enabled = s.output.clipping_colors.enabled = which == kAllWithOverlays;
  return s;
}

constexpr int kCopies = 5;

// args: width, height, look. One iteration: the frame's animation, a new Film, its run, then
// kCopies frame copies (their mean is the unit).
void BM_Film(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  auto& f = frame(width, height);
  const State base = look(static_cast<Look>(state.range(2)));
  StateAnimator animator;
  const auto render = [&] {
    State frame_state = base;
    animator.animate(frame_state);
    const auto film = std::make_shared<processor::Film>(f.queue, frame_state, nullptr, nullptr, nullptr, true);
    film->set_source(f.source);
    film->set_destination(f.destination);
    film->process();
  };
  render();  // warm: programs, LUT caches, the gate cache, pool textures
  f.copy->process();
  double mine = 0.0, copy = 0.0;
  for (auto _ : state) {
    mine += seconds_of(render);
    copy += seconds_of([&] {
              for (int i = 0; i < kCopies; ++i) f.copy->process();
            }) /
            kCopies;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = mine / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["vs_copy"] = mine / copy;
}

// Each enabled kernel of a look's chain (film stage, then post stage) alone, from the source
// into the destination, each run followed by one frame copy; counters in copies.
// args: width, height, look.
void BM_FilmStages(benchmark::State& state) {
  auto& f = frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  State s = look(static_cast<Look>(state.range(2)));
  StateAnimator animator;
  animator.animate(s);
  animator.animate(s);
  const auto film = std::make_shared<processor::Film>(f.queue, s, nullptr, nullptr, nullptr, true);
  film->process(f.source, f.destination, false);  // warm
  struct Stage {
    std::string name;
    std::shared_ptr<Kernel> kernel;
    double seconds = 0.0;
  };
  std::vector<Stage> stages;
  const auto collect = [&](const Filter& stage, const std::vector<processor::NamedKernel>& members) {
    const auto names = processor::chain_names(stage, members);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (stage.items()[i].enabled && stage.items()[i].kernel) stages.push_back({names[i], stage.items()[i].kernel});
  };
  collect(*film->base(), film->base()->kernels().named());
  collect(*film->post(), film->post()->kernels().named());
  film->post()->set_blend_source(f.source);
  double copy = 0.0;
  for (auto _ : state) {
    for (auto& stage : stages) {
      stage.seconds += seconds_of([&] { stage.kernel->process(f.source, f.destination); });
      copy += seconds_of([&] { f.copy->process(); });
    }
  }
  const double copy_each = copy / static_cast<double>(state.iterations() * stages.size());
  for (const auto& stage : stages)
    state.counters[stage.name] = stage.seconds / static_cast<double>(state.iterations()) / copy_each;
  state.counters["copy_ms"] = copy_each * 1e3;
}

// A new Film for the all-effects look and its update, without a run: what the plug-in's
// per-frame pipeline costs before any pixel (kernel objects, profile and LUT cache lookups).
void BM_FilmBuild(benchmark::State& state) {
  auto& f = frame(1920, 1080);
  const State s = look(kAllEffects);
  const auto build = [&] { std::make_shared<processor::Film>(f.queue, s, nullptr, nullptr, nullptr, true); };
  build();
  for (auto _ : state) build();
}

void film_args(benchmark::internal::Benchmark* b) {
  for (const auto size : {std::pair{1920, 1080}, std::pair{3840, 2160}})
    for (const int which : {kDefault, kAllEffects, kAllWithOverlays}) b->Args({size.first, size.second, which});
  b->ArgNames({"w", "h", "look"});
}

BENCHMARK(BM_Film)->Apply(film_args)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FilmStages)
    ->Args({1920, 1080, kDefault})
    ->Args({3840, 2160, kDefault})
    ->Args({1920, 1080, kAllEffects})
    ->Args({3840, 2160, kAllEffects})
    ->ArgNames({"w", "h", "look"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_FilmBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
