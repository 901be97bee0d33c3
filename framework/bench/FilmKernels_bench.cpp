// Each film kernel on a 3840x2160 RGBA float frame beside one frame copy (kernel_lumidrex_pass,
// a float4 read and write per pixel) on the same device; the counter "vs_copy" is the
// kernel's time over the copy's (1: as fast as copying the frame once).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

#include "ProfileFixtures.h"
#include "lumidrex/framework/effects/FilmCompression.h"
#include "lumidrex/framework/effects/FilmDamage.h"
#include "lumidrex/framework/effects/FilmNormalize.h"
#include "lumidrex/framework/effects/FilmProfile.h"
#include "lumidrex/framework/effects/ColorHead.h"
#include "lumidrex/framework/effects/FilmExpand.h"
#include "lumidrex/framework/effects/FilmPrint.h"
#include "lumidrex/framework/effects/FilmSaturation.h"
#include "lumidrex/framework/effects/GateWeave.h"
#include "lumidrex/framework/effects/OutputBlend.h"
#include "lumidrex/framework/effects/Overscan.h"
#include "lumidrex/framework/effects/SourceBoost.h"
#include "lumidrex/framework/effects/StreamTransform.h"
#include "lumidrex/framework/effects/Vignette.h"
#include "lumidrex/framework/effects/WhiteBalance.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/state/ColorSpaceLuts.h"

namespace {

using namespace lumidrex;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

struct Frame {
  const void* queue = nullptr;
  std::shared_ptr<TextureHolder> source, picture, destination;
  State state;

  Frame() {
    queue = gpu_device_cache::instance().get_default_command_queue();
    std::vector<float> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    for (auto& p : pixels) p = dist(rng);
    TextureDesc d;
    d.width = kWidth;
    d.height = kHeight;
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
    // A print look off neutral, a toned colour head.
    state.print_options.exposure = 0.5f;
    state.print_options.tonal_contrast.value = 10.0f;
    state.print_options.color_head.yellow.value = 12.0f;
    state.print_options.toning.enabled = true;
    state.print_options.toning.midtones.value = 30.0f;
  }
};

Frame& frame() {
  static Frame f;
  return f;
}

double seconds_per_run(const std::function<void()>& run, int runs) {
  run();  // warm-up: kernel lookup and pool textures
  const auto start = Clock::now();
  for (int i = 0; i < runs; ++i) run();
  return std::chrono::duration<double>(Clock::now() - start).count() / runs;
}

double copy_seconds() {
  static const double seconds = [] {
    auto& f = frame();
    PassKernel copy(f.queue, f.source, f.destination, true);
    return seconds_per_run([&] { copy.process(); }, 5);
  }();
  return seconds;
}

void run(benchmark::State& state, const std::function<void()>& process) {
  process();
  double total = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    process();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double mine = total / static_cast<double>(state.iterations());
  state.counters["ms"] = mine * 1e3;
  state.counters["copy_ms"] = copy_seconds() * 1e3;
  state.counters["vs_copy"] = mine / copy_seconds();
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

// Overscan on, Super 35mm with the default settings: after the first frame the gate cache
// serves the pieces, so a frame is the placement, the assembly and the two overlay passes.
void BM_OverscanKernel(benchmark::State& state) {
  auto& f = frame();
  State look = f.state;
  look.overscan.enabled = true;
  OverscanKernel kernel(f.queue, look, f.source, f.destination, true);
  run(state, [&] { kernel.process(); });
}

// A stock of three 64-level exposures in a temporary container, removed at exit.
struct StockProfile {
  std::filesystem::path container;
  StockProfile() {
    container = std::filesystem::temp_directory_path() / ("lumidrex-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(container / "LUTs/film");
    using test::fixtures::LutVariant;
    std::ofstream(container / "LUTs/film/stock.mlut")
        << test::fixtures::film_profile_packet("stock", {LutVariant::darker, LutVariant::identity, LutVariant::brighter}, 8);
  }
  ~StockProfile() { std::filesystem::remove_all(container); }
};

// Both exposure lookups, compression and paper compensation.
void BM_FilmProfileKernel(benchmark::State& state) {
  static StockProfile stock;
  auto& f = frame();
  State look = f.state;
  look.film.iso_index = 0.5f;
  look.film.compensate_paper = true;
  look.film.profile.storage_dir_path = stock.container.string();
  look.film.profile.local_path = "LUTs/film/stock.mlut";
  FilmProfileKernel kernel(f.queue, look, f.source, f.destination, true);
  if (!kernel.get_profile()) state.SkipWithError("no profile");
  run(state, [&] { kernel.process(); });
}

void BM_FilmNormalizeKernel(benchmark::State& state) {
  auto& f = frame();
  FilmNormalizeKernel kernel(f.queue, f.source, f.destination, false, true);
  run(state, [&] { kernel.process(); });
}

// The forward lookup of a 65-point table.
void BM_StreamTransformTable(benchmark::State& state) {
  auto& f = frame();
  StreamColorSpace space;
  space.id = "aces_cct_ap1";
  space.transform_lut.is_identity = 0;
  space.transform_lut.forward = color_space_lut(ColorSpaceLut::aces_cct_ap1_forward);
  StreamTransform kernel(f.queue, f.source, f.destination, space, QVRT_Forward, 1.0f, true);
  run(state, [&] { kernel.process(); });
}

// The gamma and log curves, inverse.
void BM_StreamTransformCurves(benchmark::State& state) {
  auto& f = frame();
  StreamColorSpace space;
  space.id = "camera_log";
  space.transform_func.is_identity = 0;
  space.transform_func.cs_params.gamma = {1, 0.45f, 0.018f, 4.5f, 0.099f, 1.099f, 0.081f};
  space.transform_func.cs_params.log = {1,         10.f,      0.247190f, 0.385537f, 5.555556f, 0.052272f,
                                        0.010591f, 0.149658f, 5.367655f, 0.092809f, 3.32192809f};
  StreamTransform kernel(f.queue, f.source, f.destination, space, QVRT_Inverse, 1.0f, true);
  run(state, [&] { kernel.process(); });
}

// A new print look per run: the 65-point LUT rendered afresh (the frame is not processed).
void BM_FilmPrintLutRender(benchmark::State& state) {
  auto& f = frame();
  FilmPrintKernel kernel(f.queue, f.state, f.source, f.destination, true);
  State look = f.state;
  float exposure = 0.0f;
  run(state, [&] {
    exposure += 0.001f;
    look.print_options.exposure = exposure;
    kernel.set_state(look);
  });
}

// A new pipeline per frame on an unchanged print look: the LUT comes from the cache.
void BM_FilmPrintNewKernelCachedLut(benchmark::State& state) {
  auto& f = frame();
  run(state, [&] {
    FilmPrintKernel kernel(f.queue, f.state, f.source, f.destination, true);
    kernel.set_state(f.state);
    kernel.process();
  });
}

// Film damage on with no count jitter, every type at amount (0: the default look, 4 dust,
// 4 hairs, 2 scratches); after the first frame the patch textures come from the cache, so a
// frame is its stages of up to six patches.
void film_damage(benchmark::State& state, float amount) {
  auto& f = frame();
  State look = f.state;
  look.film_damage.enabled = true;
  look.film_damage.amount_jitter = false;
  for (auto type : look.film_damage.damage_types_locked()) {
    if (amount > 0.0f) type.amount.value = amount;
    look.film_damage.set_damage_type(type);
  }
  FilmDamageKernel kernel(f.queue, look, f.source, f.destination, true);
  run(state, [&] { kernel.process(); });
}

void BM_FilmDamageKernel(benchmark::State& state) { film_damage(state, 0.0f); }
// 32 patches of each type: six stages per type.
void BM_FilmDamageKernelDense(benchmark::State& state) { film_damage(state, 32.0f); }

BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<SourceBoost>)->Name("BM_SourceBoost")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<WBKernel>)->Name("BM_WBKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<FilmCompression>)->Name("BM_FilmCompression")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutputBlendKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<VignetteKernel>)->Name("BM_VignetteKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<GateWeaveKernel>)->Name("BM_GateWeaveKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GateWeaveKernelInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OverscanKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilmProfileKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilmNormalizeKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamTransformTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamTransformCurves)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<FilmPrintKernel>)->Name("BM_FilmPrintKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilmPrintLutRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilmPrintNewKernelCachedLut)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<ColorHeadKernel>)->Name("BM_ColorHeadKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<FilmSaturationKernel>)->Name("BM_FilmSaturationKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<FilmExpandKernel>)->Name("BM_FilmExpandKernel")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_FilmDamageKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilmDamageKernelDense)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
