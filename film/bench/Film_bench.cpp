// The whole film pipeline per frame, as the plug-in runs it (a new processor::Film for each
// frame's State), at 1920x1080 and 3840x2160 RGBA float, on a random and on a picture-like frame.
// Every figure is in F, one float4 buffer-to-buffer copy of the frame by a plain kernel on the
// same queue, timed in the same iterations (BenchUnit.h); each is the median of the iterations,
// with _min and _max. "fused" 1 is the chain as it runs (per-pixel kernels fused into passes),
// 0 every kernel alone. Each benchmarked output is compared with the reference rendering of the
// same State, every kernel alone (max_diff). BM_FilmStages times each pass of a look's chain on
// its real input, beside the whole look; BM_FfmpegChain runs ffmpeg_film_chain.sh on the same
// frames.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchUnit.h"
#include "lumidrex/testing/ProfileFixtures.h"
#include "lumidrex/film/RepositoryDefaults.h"
#include "lumidrex/film/animation/StateAnimator.h"
#include "lumidrex/film/damage/PatchKernel.h"
#include "lumidrex/film/effects/FilmGrain.h"
#include "lumidrex/film/gate/GateCache.h"
#include "lumidrex/film/processor/Film.h"
#include "lumidrex/film/processor/FusedPass.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/testing/ProfileFixtures.h"

extern char** environ;

namespace {

using namespace lumidrex;
using bench::FrameKind;
using bench::Samples;
using bench::seconds_of;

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

// A frame of one kind and size, its destinations and the unit F, made once.
struct Frame {
  const void* queue = nullptr;
  int width = 0, height = 0;
  std::shared_ptr<TextureHolder> source, destination, reference;
  std::unique_ptr<bench::CopyUnit> unit;

  Frame(FrameKind kind, int w, int h) : width(w), height(h) {
    queue = gpu_device_cache::instance().get_default_command_queue();
    source = bench::frame_texture(queue, kind, w, h);
    destination = blank();
    reference = blank();
    unit = std::make_unique<bench::CopyUnit>(queue, w, h);
  }
  std::shared_ptr<TextureHolder> blank() const {
    TextureDesc d;
    d.width = std::uint64_t(width);
    d.height = std::uint64_t(height);
    return TextureHolder::Make(queue, d);
  }
  // F of this iteration: the median of three copies.
  double unit_seconds() const {
    Samples s;
    for (int i = 0; i < 3; ++i) s.add(unit->seconds());
    return s.median();
  }
};

Frame& frame(int width, int height, FrameKind kind) {
  static std::map<std::tuple<int, int, int>, std::unique_ptr<Frame>> frames;
  auto& f = frames[{width, height, int(kind)}];
  if (!f) f = std::make_unique<Frame>(kind, width, height);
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

// The random sources of the grain, the film damage and the gate frames, set alike before runs
// that are compared.
void seed_randomness() {
  FilmGrainGenerator::shared_timer()->seed(11);
  seed_patch_random(11);
  gates_cache_instance()->seed(11);
}

std::shared_ptr<processor::Film> make_film(const Frame& f, const State& s, bool fused) {
  auto film = std::make_shared<processor::Film>(f.queue, s, nullptr, nullptr, nullptr, true);
  film->set_fused(fused);
  film->set_source(f.source);
  return film;
}

// The reference rendering of a State: every kernel alone, seeded.
void render_reference(const Frame& f, const State& s, const std::shared_ptr<TextureHolder>& to) {
  seed_randomness();
  auto film = make_film(f, s, false);
  film->set_destination(to);
  film->process();
}

// A seeded rendering through the benchmarked path against the reference; largest difference.
double check(const Frame& f, const State& s, const std::function<void()>& benchmarked) {
  seed_randomness();
  benchmarked();
  render_reference(f, s, f.reference);
  return bench::max_difference(f.destination, f.reference);
}

void common_counters(benchmark::State& state, const Frame& f, const Samples& unit) {
  state.counters["F_ms"] = unit.median() * 1e3;
  state.counters["threads"] = bench::device_threads(f.queue);
}

// args: width, height, look, frame kind, fused. One iteration: the frame's animation, a new
// Film, its run, then F.
void BM_Film(benchmark::State& state) {
  auto& f = frame(int(state.range(0)), int(state.range(1)), FrameKind(state.range(3)));
  const State base = look(Look(state.range(2)));
  const bool fused = state.range(4) != 0;
  StateAnimator animator;
  State last = base;
  const auto render = [&] {
    last = base;
    animator.animate(last);
    auto film = make_film(f, last, fused);
    film->set_destination(f.destination);
    film->process();
  };
  render();  // warm: programs, LUT caches, the gate cache, pool textures
  Samples ms, in_f, unit;
  for (auto _ : state) {
    const double mine = seconds_of(f.queue, render);
    const double copy = f.unit_seconds();
    ms.add(mine * 1e3);
    in_f.add(mine / copy);
    unit.add(copy);
  }
  ms.report(state, "ms");
  in_f.report(state, "F");
  common_counters(state, f, unit);
  state.counters["max_diff"] = check(f, last, [&] {
    auto film = make_film(f, last, fused);
    film->set_destination(f.destination);
    film->process();
  });
}

// A pass of a chain: what runs, on which input.
struct Stage {
  std::string name;
  processor::Film::StagePass pass;
  bool pointwise = false;
  std::shared_ptr<TextureHolder> input;
  Samples in_f;
};

// The film's passes in run order, each given the chain's real intermediate: the output of the
// pass before it, from the source on. Returns the last output.
std::shared_ptr<TextureHolder> collect_stages(const Frame& f, processor::Film& film, std::vector<Stage>& stages) {
  std::vector<processor::NamedKernel> members = film.base()->kernels().named();
  for (const auto& m : film.post()->kernels().named()) members.push_back(m);
  const auto name_of = [&](const std::shared_ptr<Kernel>& kernel) -> std::string {
    for (const auto& m : members)
      if (m.kernel == kernel) return m.name;
    return "?";
  };
  std::shared_ptr<TextureHolder> current = f.source;
  for (const auto& p : film.stage_passes()) {
    std::string name;
    bool pointwise = true;
    for (const auto& kernel : p.pass.kernels) {
      name += (name.empty() ? "" : "+") + name_of(kernel);
      pointwise = pointwise && FusedPass::can_fuse(*kernel);
    }
    const auto out = f.blank();
    p.stage->run(p.pass, current, out);
    stages.push_back({p.pass.fused ? "pass[" + name + "]" : name, p, pointwise, current, {}});
    current = out;
  }
  return current;
}

// args: width, height, look, frame kind, fused. Each pass alone from its real input, the whole
// look and F in every iteration; counters in F: one per pass, "sum" of the passes, "pointwise"
// of the per-pixel ones (fused or not) and "whole". Each time runs until the queue is idle, so a
// pass's launches that do not wait count for that pass, not for the next one.
void BM_FilmStages(benchmark::State& state) {
  auto& f = frame(int(state.range(0)), int(state.range(1)), FrameKind(state.range(3)));
  State s = look(Look(state.range(2)));
  StateAnimator animator;
  animator.animate(s);
  animator.animate(s);
  auto film = make_film(f, s, state.range(4) != 0);
  film->set_destination(f.destination);
  film->process();  // warm
  std::vector<Stage> stages;
  seed_randomness();
  const auto last = collect_stages(f, *film, stages);
  // The walk reproduces the reference run: the same film (its kernels keep the gate mask of the
  // run before), every kernel alone.
  seed_randomness();
  film->set_fused(false);
  film->process(f.source, f.reference, false);
  film->set_fused(state.range(4) != 0);
  state.counters["max_diff"] = bench::max_difference(last, f.reference);
  Samples sum, pointwise, whole, unit;
  for (auto _ : state) {
    std::vector<double> each;
    for (auto& stage : stages)
      each.push_back(seconds_of(f.queue, [&] { stage.pass.stage->run(stage.pass.pass, stage.input, f.destination); }));
    const double all = seconds_of(f.queue, [&] { film->process(f.source, f.destination, false); });
    const double copy = f.unit_seconds();
    double total = 0.0, per_pixel = 0.0;
    for (std::size_t i = 0; i < stages.size(); ++i) {
      stages[i].in_f.add(each[i] / copy);
      total += each[i];
      if (stages[i].pointwise) per_pixel += each[i];
    }
    sum.add(total / copy);
    pointwise.add(per_pixel / copy);
    whole.add(all / copy);
    unit.add(copy);
  }
  for (const auto& stage : stages) state.counters[stage.name] = stage.in_f.median();
  sum.report(state, "sum");
  pointwise.report(state, "pointwise");
  whole.report(state, "whole");
  common_counters(state, f, unit);
}

// args: width, height, look, frame kind. Each per-pixel kernel of the look's fused passes in a
// fused pass of its own ("name") and alone ("name_alone"), from the pass's real input; in F.
void BM_FusedSteps(benchmark::State& state) {
  auto& f = frame(int(state.range(0)), int(state.range(1)), FrameKind(state.range(3)));
  State s = look(Look(state.range(2)));
  StateAnimator animator;
  animator.animate(s);
  auto film = make_film(f, s, true);
  film->set_destination(f.destination);
  film->process();  // warm
  std::vector<Stage> stages;
  seed_randomness();
  collect_stages(f, *film, stages);
  std::vector<processor::NamedKernel> members = film->base()->kernels().named();
  for (const auto& m : film->post()->kernels().named()) members.push_back(m);
  struct Step {
    std::string name;
    processor::Film::StagePass one;
    std::shared_ptr<TextureHolder> input;
    Samples fused, alone;
  };
  std::vector<Step> steps;
  for (const auto& stage : stages) {
    if (!stage.pass.pass.fused) continue;
    for (const auto& kernel : stage.pass.pass.kernels) {
      std::string name = "?";
      for (const auto& m : members)
        if (m.kernel == kernel) name = m.name;
      processor::Film::StagePass one = stage.pass;
      one.pass.kernels = {kernel};
      steps.push_back({name, one, stage.input, {}, {}});
    }
  }
  for (auto _ : state) {
    for (auto& step : steps) {
      const double a = seconds_of(f.queue, [&] { step.one.stage->run(step.one.pass, step.input, f.destination); });
      const double b = seconds_of(f.queue, [&] { step.one.pass.kernels.front()->process(step.input, f.destination); });
      const double copy = f.unit_seconds();
      step.fused.add(a / copy);
      step.alone.add(b / copy);
    }
  }
  for (const auto& step : steps) {
    state.counters[step.name] = step.fused.median();
    state.counters[step.name + "_alone"] = step.alone.median();
  }
}

// The argument vector run with posix_spawnp, its standard output into a file; the exit status.
int run_to_file(const std::vector<std::string>& arguments, const std::string& out) {
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The frame as ffmpeg's gbrpf32le: planes G, B, R of little-endian floats.
void write_planar(FrameKind kind, int width, int height, const std::string& path) {
  const auto pixels = bench::frame_pixels(kind, width, height);
  std::ofstream out(path, std::ios::binary);
  const std::size_t n = std::size_t(width) * std::size_t(height);
  std::vector<float> plane(n);
  for (const int c : {1, 2, 0}) {
    for (std::size_t i = 0; i < n; ++i) plane[i] = pixels[i * 4 + std::size_t(c)];
    out.write(reinterpret_cast<const char*>(plane.data()), std::streamsize(n * sizeof(float)));
  }
}

// args: width, height, frame kind. One iteration: ffmpeg_film_chain.sh on 5 frames of the same
// picture (its chain time per frame, the null chain subtracted), then F; as many filter threads as
// the device has compute units.
void BM_FfmpegChain(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  auto& f = frame(width, height, FrameKind(state.range(2)));
  const int threads = bench::device_threads(f.queue);
  const auto dir = std::filesystem::temp_directory_path() / ("lumidrex-ffmpeg-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string raw = (dir / "frame.raw").string(), out = (dir / "out.txt").string();
  write_planar(FrameKind(state.range(2)), width, height, raw);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  Samples ms, in_f, unit;
  for (auto _ : state) {
    if (run_to_file({"sh", LUMIDREX_FFMPEG_FILM_CHAIN, std::to_string(threads), "5", size, raw}, out) != 0) {
      state.SkipWithError("ffmpeg_film_chain.sh failed");
      break;
    }
    std::ifstream in(out);
    std::string line, word;
    double chain = -1.0;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      while (words >> word)
        if (word.rfind("chain_ms_per_frame=", 0) == 0) chain = std::stod(word.substr(19));
    }
    const double copy = f.unit_seconds();
    ms.add(chain);
    in_f.add(chain * 1e-3 / copy);
    unit.add(copy);
  }
  std::filesystem::remove_all(dir);
  ms.report(state, "ms");
  in_f.report(state, "F");
  common_counters(state, f, unit);
}

// A new Film for the all-effects look and its update, without a run: what the plug-in's
// per-frame pipeline costs before any pixel (kernel objects, profile and LUT cache lookups).
void BM_FilmBuild(benchmark::State& state) {
  auto& f = frame(1920, 1080, FrameKind::random);
  const State s = look(kAllEffects);
  const auto build = [&] { std::make_shared<processor::Film>(f.queue, s, nullptr, nullptr, nullptr, true); };
  build();
  for (auto _ : state) build();
}

constexpr int kIterations = 9;

void film_args(benchmark::internal::Benchmark* b) {
  for (const auto& size : {std::pair{1920, 1080}, std::pair{3840, 2160}})
    for (const int which : {kDefault, kAllEffects, kAllWithOverlays})
      for (const int kind : {0, 1})
        for (const int fused : {1, 0}) b->Args({size.first, size.second, which, kind, fused});
  b->ArgNames({"w", "h", "look", "frame", "fused"});
}

void stage_args(benchmark::internal::Benchmark* b) {
  for (const auto& size : {std::pair{1920, 1080}, std::pair{3840, 2160}})
    for (const int which : {kDefault, kAllEffects})
      for (const int kind : {0, 1})
        for (const int fused : {1, 0}) b->Args({size.first, size.second, which, kind, fused});
  b->ArgNames({"w", "h", "look", "frame", "fused"});
}

BENCHMARK(BM_Film)->Apply(film_args)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);
BENCHMARK(BM_FilmStages)->Apply(stage_args)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);
BENCHMARK(BM_FusedSteps)
    ->Args({3840, 2160, kDefault, 1})
    ->Args({3840, 2160, kAllEffects, 1})
    ->ArgNames({"w", "h", "look", "frame"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(7);
BENCHMARK(BM_FfmpegChain)
    ->ArgsProduct({{1920}, {1080}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {0, 1}})
    ->ArgNames({"w", "h", "frame"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(7);
BENCHMARK(BM_FilmBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
