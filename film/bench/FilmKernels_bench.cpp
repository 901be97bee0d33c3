// Each film kernel on a 3840x2160 RGBA float frame (the scan grain also on 1920x1080), in F: one
// float4 buffer-to-buffer copy of a frame of that size by a plain kernel on the same queue,
// timed in the same iterations (BenchUnit.h). Counters: F (median of the iterations, with F_min
// and F_max), ms likewise, F_ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

#include "BenchUnit.h"
#include "lumidrex/film/effects/CameraProfile.h"
#include "lumidrex/film/effects/ClippingColors.h"
#include "lumidrex/film/effects/ColorHead.h"
#include "lumidrex/film/effects/FalseColors.h"
#include "lumidrex/film/effects/FilmCompression.h"
#include "lumidrex/film/effects/FilmDamage.h"
#include "lumidrex/film/effects/FilmExpand.h"
#include "lumidrex/film/effects/FilmGrain.h"
#include "lumidrex/film/effects/FilmNormalize.h"
#include "lumidrex/film/effects/FilmPrint.h"
#include "lumidrex/film/effects/FilmProfile.h"
#include "lumidrex/film/effects/FilmSaturation.h"
#include "lumidrex/film/effects/GateWeave.h"
#include "lumidrex/film/effects/OutputBlend.h"
#include "lumidrex/film/effects/Overlay.h"
#include "lumidrex/film/effects/Overscan.h"
#include "lumidrex/film/effects/ScanGrain.h"
#include "lumidrex/film/effects/SourceBoost.h"
#include "lumidrex/film/effects/StreamTransform.h"
#include "lumidrex/film/effects/Vignette.h"
#include "lumidrex/film/effects/WhiteBalance.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/kernels/lanes.h"
#include "lumidrex/state/ColorSpaceLuts.h"
#include "lumidrex/testing/ProfileFixtures.h"
#include <thread>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include "lumidrex/film/overlay/ImageCache.h"

namespace {

using namespace lumidrex;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

struct Frame {
  const void* queue = nullptr;
  std::shared_ptr<TextureHolder> source, picture, destination;
  State state;
  std::unique_ptr<bench::CopyUnit> unit;  // F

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
    unit = std::make_unique<bench::CopyUnit>(queue, width, height);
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

Frame& frame(int width = kWidth, int height = kHeight) {
  static std::map<std::pair<int, int>, std::unique_ptr<Frame>> frames;
  auto& f = frames[{width, height}];
  if (!f) f = std::make_unique<Frame>(width, height);
  return *f;
}

void run(benchmark::State& state, const std::function<void()>& process, Frame& f = frame()) {
  bench::time_in_f(state, process, *f.unit);
}

template <class K>
void BM_Kernel(benchmark::State& state) {
  auto& f = frame();
  K kernel(f.queue, f.state, f.source, f.destination, true);
  run(state, [&] { kernel.process(); });
}

// The storage of a 3D table (args: points per axis, frame kind), read at each pixel's colour
// from and to float4 buffers, interleaved with F: a float image through the linear sampler
// ("image"), a float4 buffer read per pixel by table_mirrored_trilinear ("buffer"), the same
// buffer read for runs of QVRT_LANES pixels as the fused pass reads it ("runs"), and a buffer of
// red, green and blue only, 12 bytes a texel, read for runs ("runs_rgb"). max_diff_<name>: the
// largest difference from the image read.
void BM_TableStorage(benchmark::State& state) {
  auto& f = frame();
  const int n = static_cast<int>(state.range(0));
  const auto kind = static_cast<bench::FrameKind>(state.range(1));
  const auto pixels = bench::frame_pixels(kind, kWidth, kHeight);
  const std::uint64_t bytes = pixels.size() * sizeof(float);
  const auto in = MemoryHolder::Make(f.queue, pixels.data(), bytes, TextureDesc::kReadWrite);
  // A smooth, non-linear table.
  std::vector<float> texels(std::size_t(n) * n * n * 4), rgb;
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        float* t = &texels[((std::size_t(b) * n + g) * n + r) * 4];
        const float u = float(r) / float(n - 1), v = float(g) / float(n - 1), w = float(b) / float(n - 1);
        t[0] = std::pow(u, 0.8f) * (0.9f + 0.1f * w);
        t[1] = std::pow(v, 1.1f);
        t[2] = std::sqrt(w) * (0.95f + 0.05f * u);
        t[3] = 1.0f;
        rgb.insert(rgb.end(), t, t + 3);
      }
  TextureDesc d;
  d.width = d.height = d.depth = std::uint64_t(n);
  d.type = TextureDesc::Type::texture3d;
  const auto image = TextureHolder::Make(f.queue, d, texels.data());
  const auto buffer = MemoryHolder::Make(f.queue, texels.data(), texels.size() * sizeof(float), TextureDesc::kReadOnly);
  const auto rgb_buffer = MemoryHolder::Make(f.queue, rgb.data(), rgb.size() * sizeof(float), TextureDesc::kReadOnly);

  struct Read {
    const char* name;
    std::unique_ptr<Function> function;
    std::shared_ptr<MemoryHolder> out;
    std::function<void(CommandEncoder&)> table;  // sets arguments 2 on
    std::uint64_t run = 1;                        // pixels per work item
    bench::Samples in_f;
  };
  const auto kernel = [&](const char* name) {
    return std::make_unique<Function>(f.queue, name, true, "bench/film_bench.cl");
  };
  const auto with_size = [&](const std::shared_ptr<MemoryHolder>& table) {
    return [table, n](CommandEncoder& e) {
      e.set(table, 2);
      e.set(std::int32_t{n}, 3);
      e.set(std::int32_t{kWidth}, 4);
      e.set(std::int32_t{kHeight}, 5);
    };
  };
  std::vector<Read> reads;
  reads.push_back({"image", kernel("kernel_bench_table_image"), MemoryHolder::Make(f.queue, bytes),
                   [&](CommandEncoder& e) {
                     e.set(image, 2);
                     e.set(std::int32_t{kWidth}, 3);
                     e.set(std::int32_t{kHeight}, 4);
                   },
                   1, {}});
  reads.push_back({"buffer", kernel("kernel_bench_table_buffer"), MemoryHolder::Make(f.queue, bytes),
                   with_size(buffer), 1, {}});
  reads.push_back({"runs", kernel("kernel_bench_table_runs"), MemoryHolder::Make(f.queue, bytes), with_size(buffer),
                   QVRT_LANES, {}});
  reads.push_back({"runs_rgb", kernel("kernel_bench_table_runs_rgb"), MemoryHolder::Make(f.queue, bytes),
                   with_size(rgb_buffer), QVRT_LANES, {}});
  const auto launch = [&](Read& r) {
    r.function->execute([&](CommandEncoder& e) {
      e.set(in, 0);
      e.set(r.out, 1);
      r.table(e);
      return CommandEncoder::Size{(kWidth + r.run - 1) / r.run, kHeight, 1};
    });
  };
  for (auto& r : reads) launch(r);
  for (auto _ : state) {
    std::vector<double> seconds;
    for (auto& r : reads) seconds.push_back(bench::seconds_of([&] { launch(r); }));
    const double copy = f.unit->seconds();
    for (std::size_t i = 0; i < reads.size(); ++i) reads[i].in_f.add(seconds[i] / copy);
  }
  std::vector<float> reference(pixels.size()), other(pixels.size());
  reads.front().out->get_bytes(reference.data(), bytes);
  for (auto& r : reads) {
    r.in_f.report(state, r.name);
    if (&r == &reads.front()) continue;
    r.out->get_bytes(other.data(), bytes);
    double worst = 0.0;
    for (std::size_t i = 0; i < other.size(); ++i) worst = std::max(worst, double(std::fabs(other[i] - reference[i])));
    state.counters[std::string("max_diff_") + r.name] = worst;
  }
}

// The image-to-image pass (kernel_lumidrex_pass) the chains copy with, in F.
void BM_ImagePass(benchmark::State& state) {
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

// A camera profile of 64 levels per axis in a temporary storage folder, removed at exit.
struct CameraProfileFile {
  std::filesystem::path storage;
  CameraProfileFile() {
    storage = std::filesystem::temp_directory_path() / ("lumidrex-bench-camera-" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    namespace fx = test::fixtures;
    std::ofstream(storage / "camera.clut") << fx::lut_packet(platform::LutFileKind::camera, {{"nsid", "bench"}},
                                                             {fx::base64(fx::square_lut_png(8, fx::LutVariant::warm))});
  }
  ~CameraProfileFile() { std::filesystem::remove_all(storage); }
};

// The lookup of every pixel in the camera's 3D LUT.
void BM_CameraProfileKernel(benchmark::State& state) {
  static CameraProfileFile file;
  auto& f = frame();
  State look = f.state;
  look.input.space.type = QVRT_Camera;
  look.input.camera.profile.storage_dir_path = file.storage.string();
  look.input.camera.profile.local_path = "/camera.clut";
  CameraProfileKernel kernel(f.queue, look, f.source, f.destination, true);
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

// OpenCV's Gaussian blur (sigma = radius / 2, as GaussianBlur takes it) of the frame as float
// RGBA on the CPU, with as many threads as the machine has cores (PoCL's compute units). Radii
// in tenths of frame pixels: the halation's widest blur (3.86 working pixels at the default
// look), the bloom's glow (25.2) and its inverse mask (268.8, the largest), each doubled from
// the 1080-row working size of a 2160-row frame.
void BM_OpenCVGaussianBlur(benchmark::State& state) {
  const float radius = static_cast<float>(state.range(0)) / 10.0f;
  const int threads = static_cast<int>(std::thread::hardware_concurrency());
  cv::setNumThreads(threads);
  cv::Mat image(kHeight, kWidth, CV_32FC4), out(kHeight, kWidth, CV_32FC4);
  cv::randu(image, 0.0f, 1.0f);
  // OpenCV blurs a float image on one thread: one band of rows per thread instead. A band
  // reads the rows around it from the whole image, so the result is the whole image's blur.
  run(state, [&] {
    cv::parallel_for_(cv::Range(0, threads), [&](const cv::Range& bands) {
      for (int i = bands.start; i < bands.end; ++i) {
        const int top = kHeight * i / threads, bottom = kHeight * (i + 1) / threads;
        cv::Mat band = out.rowRange(top, bottom);
        cv::GaussianBlur(image.rowRange(top, bottom), band, cv::Size(), radius / 2.0f, radius / 2.0f,
                         cv::BORDER_REPLICATE);
      }
    });
  });
  state.counters["threads"] = threads;
}

// A grain kernel on a frame of the arguments' size (width, height).
template <class K>
void BM_Grain(benchmark::State& state) {
  auto& f = frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  K kernel(f.queue, f.state, f.source, f.destination, true);
  run(state, [&] { kernel.process(); }, f);
}

// As the pipeline runs it: process(source, destination), which refits the legend when the
// frame size or the legend image changed.
void BM_FalseColorsKernel(benchmark::State& state) {
  auto& f = frame();
  FalseColorsKernel kernel(f.queue, f.source, f.destination, true);
  run(state, [&] { kernel.process(f.source, f.destination); });
}

void BM_FalseColorsKernelNoLegend(benchmark::State& state) {
  auto& f = frame();
  FalseColorsKernel kernel(f.queue, {false}, f.source, f.destination, true);
  run(state, [&] { kernel.process(f.source, f.destination); });
}

// One fit of the legend's gradient strip to the frame (a bicubic pass into a pool texture).
void BM_OverlayFit(benchmark::State& state) {
  auto& f = frame();
  const auto image = overlay::false_color_gradient_image::instance().get(f.queue, overlay::overlay_resolution(f.destination));
  OverlayKernel kernel(f.queue, f.source, f.destination, nullptr, {}, 1, true);
  run(state, [&] {
    kernel.set_overlay(nullptr);
    kernel.set_overlay(image);
  });
}

void BM_ClippingColorsKernel(benchmark::State& state) {
  auto& f = frame();
  ClippingColorsKernel kernel(f.queue, {5.0f / 255, 250.0f / 255}, f.source, f.destination, true);
  run(state, [&] { kernel.process(); });
}

BENCHMARK(BM_TableStorage)
    ->ArgsProduct({{33, 65}, {0, 1}})
    ->ArgNames({"n", "frame"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(9);
BENCHMARK(BM_ImagePass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<SourceBoost>)->Name("BM_SourceBoost")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<WBKernel>)->Name("BM_WBKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<FilmCompression>)->Name("BM_FilmCompression")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutputBlendKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<VignetteKernel>)->Name("BM_VignetteKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kernel<GateWeaveKernel>)->Name("BM_GateWeaveKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GateWeaveKernelInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OverscanKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CameraProfileKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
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
BENCHMARK(BM_OpenCVGaussianBlur)->Arg(77)->Arg(504)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenCVGaussianBlur)->Arg(5376)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// The film grain: FilmGrain_bench.cpp.
BENCHMARK(BM_Grain<ScanGrainKernel>)->Name("BM_ScanGrainKernel")->Args({1920, 1080})->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FalseColorsKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FalseColorsKernelNoLegend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OverlayFit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClippingColorsKernel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
