// Each film kernel on a 3840x2160 RGBA float frame (the grain also on 1920x1080) beside one
// copy of a frame of that size (kernel_lumidrex_pass, a float4 read and write per pixel) on the
// same device; the counter "vs_copy" is the kernel's time over the copy's (1: as fast as
// copying the frame once).

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "lumidrex/framework/effects/FilmCompression.h"
#include "lumidrex/framework/effects/FilmGrain.h"
#include "lumidrex/framework/effects/GateWeave.h"
#include "lumidrex/framework/effects/OutputBlend.h"
#include "lumidrex/framework/effects/ScanGrain.h"
#include "lumidrex/framework/effects/SourceBoost.h"
#include "lumidrex/framework/effects/Vignette.h"
#include "lumidrex/framework/effects/WhiteBalance.h"
#include "lumidrex/gpu/DeviceCache.h"

namespace {

using namespace lumidrex;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

struct Frame {
  const void* queue = nullptr;
  std::shared_ptr<TextureHolder> source, picture, destination;
  State state;
  double copy_seconds = 0.0;  // one frame copy, measured on first use

  Frame(int width, int height) {
    queue = gpu_device_cache::instance().get_default_command_queue();
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    for (auto& p : pixels) p = dist(rng);
    TextureDesc d;
    d.width = static_cast<std::uint64_t>(width);
    d.height = static_cast<std::uint64_t>(height);
    source = TextureHolder::Make(queue, d, pixels.data());
    picture = TextureHolder::Make(queue, d, pixels.data());
    destination = TextureHolder::Make(queue, d);
    // The costlier branches: the developer's curves, a turning weave.
    state.input.developer.enabled = true;
    state.input.developer.contrast.value = 40.0f;
    state.input.developer.color_boost.value = -30.0f;
    state.gate_weave.angle = 0.01f;
    state.gate_weave.scale = 0.98f;
    state.gate_weave.translate_x = 0.002f;
  }
};

Frame& frame(int width = kWidth, int height = kHeight) {
  static std::map<std::pair<int, int>, std::unique_ptr<Frame>> frames;
  auto& f = frames[{width, height}];
  if (!f) f = std::make_unique<Frame>(width, height);
  return *f;
}

double seconds_per_run(const std::function<void()>& run, int runs) {
  run();  // warm-up: kernel lookup and pool textures
  const auto start = Clock::now();
  for (int i = 0; i < runs; ++i) run();
  return std::chrono::duration<double>(Clock::now() - start).count() / runs;
}

double copy_seconds(Frame& f) {
  if (f.copy_seconds == 0.0) {
    PassKernel copy(f.queue, f.source, f.destination, true);
    f.copy_seconds = seconds_per_run([&] { copy.process(); }, 5);
  }
  return f.copy_seconds;
}

void run(benchmark::State& state, const std::function<void()>& process, Frame& f = frame()) {
  process();
  double total = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    process();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double mine = total / static_cast<double>(state.iterations());
  state.counters["ms"] = mine * 1e3;
  state.counters["copy_ms"] = copy_seconds(f) * 1e3;
  state.counters["vs_copy"] = mine / copy_seconds(f);
}

template <class K>
void BM_Kernel(benchmark::State& state) {
  auto& f = frame();
  K kernel(f.queue, f.state, f.source, f.destination, true);
  run(state, [&] { kernel.process(); });
}

void BM_FrameCopy(benchmark::State& state) {
  auto& f = frame();
  PassKernel copy(f.queue, f.source, f.destination, true);
  run(state, [&] { copy.process(); });
}

void BM_OutputBlendKernel(benchmark::State& state) {
  auto& f = frame();
  OutputBlendKernel kernel(f.queue, f.state, f.picture, f.source, f.destination, true);
  run(state, [&] { kernel.process(); });
}

// Source and destination one texture: the launch writes a pool scratch texture and copies it back.
void BM_GateWeaveKernelInPlace(benchmark::State& state) {
  auto& f = frame();
  GateWeaveKernel kernel(f.queue, f.state, f.destination, f.destination, true);
  run(state, [&] { kernel.process(); });
}

// A grain kernel on a frame of the arguments' size (width, height).
template <class K>
void BM_Grain(benchmark::State& state) {
  auto& f = frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  K kernel(f.queue, f.state, f.source, f.destination, true);
  run(state, [&] { kernel.process(); }, f);
}

BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<SourceBoost>)->Name("BM_SourceBoost")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<WBKernel>)->Name("BM_WBKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<FilmCompression>)->Name("BM_FilmCompression")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutputBlendKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<VignetteKernel>)->Name("BM_VignetteKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<GateWeaveKernel>)->Name("BM_GateWeaveKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GateWeaveKernelInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grain<FilmGrainKernel>)->Name("BM_FilmGrainKernel")->Args({1920, 1080})->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grain<ScanGrainKernel>)->Name("BM_ScanGrainKernel")->Args({1920, 1080})->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
