// The generic kernels on the benchmark frame beside OpenCV at the same thread count, every
// figure also in frame copies F (see BenchFrame.h).

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "BenchFrame.h"
#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/GaussianBlur.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/MorphKernel.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/gpu/StreamTransformKernel.h"

namespace lumidrex::bench {
namespace {

cv::Mat reference_out;

void opencv_gaussian(double sigma) {
  in_stripes(frame().image, reference_out, [&](const cv::Mat& from, cv::Mat& to) {
    cv::GaussianBlur(from, to, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
  });
}

// Frame copies: F itself, and the image paths it is compared with.
void BM_FrameCopy(benchmark::State& state) {
  measure(state, [] { frame().frame_copy(); });
}

void BM_ImageCopy(benchmark::State& state) {
  auto& f = frame();
  PassKernel pass(f.queue, f.source, f.destination, true);
  measure(state, [&] { pass.process(); });
}

// Arg 0: reads through the nearest sampler; 1: sampler-less reads.
void BM_ImageToBuffer(benchmark::State& state) {
  auto& f = frame();
  Function read(f.queue, state.range(0) ? "kernel_image_to_float4_unsampled" : "kernel_image_to_float4", true,
                "bench/bench_kernels.cl");
  measure(state, [&] {
    read.execute([&](CommandEncoder& e) {
      e.set(f.source, 0);
      e.set(f.buffer_b, 1);
      e.set(std::int32_t{kWidth}, 2);
      e.set(std::int32_t{kHeight}, 3);
      return CommandEncoder::Size{kWidth, kHeight, 1};
    });
  });
}

void BM_BufferToImage(benchmark::State& state) {
  auto& f = frame();
  Function write(f.queue, "kernel_float4_to_image", true, "bench/bench_kernels.cl");
  measure(state, [&] {
    write.execute([&](CommandEncoder& e) {
      e.set(f.buffer_a, 0);
      e.set(f.destination, 1);
      e.set(std::int32_t{kWidth}, 2);
      e.set(std::int32_t{kHeight}, 3);
      return CommandEncoder::Size{kWidth, kHeight, 1};
    });
  });
}

void BM_GaussianBlur(benchmark::State& state) {
  const auto radius = static_cast<float>(state.range(0));
  auto& f = frame();
  // Four channels, as the OpenCV reference blurs all four.
  GaussianBlur blur(f.queue, f.source, f.destination, math::float4{radius, radius, radius, radius},
                    ChannelsTransform{}, QVRT_ADDRESS_CLAMP, 0.001f, true);
  measure(state, [&] { blur.process(); }, [&] { opencv_gaussian(radius * 0.5); });  // sigma r / 2
}

void BM_FastBlur(benchmark::State& state) {
  const auto radius = static_cast<float>(state.range(0));
  auto& f = frame();
  FastBlur blur(f.queue, f.source, f.destination, radius, true);
  // sigma 2 s / 3 with s = r / sqrt(2)
  measure(state, [&] { blur.process(); }, [&] { opencv_gaussian(2.0 * radius / std::sqrt(2.0) / 3.0); });
}

// The fast blur alone over radii, for the shape of its cost.
void BM_FastBlurRadius(benchmark::State& state) {
  auto& f = frame();
  FastBlur blur(f.queue, f.source, f.destination, static_cast<float>(state.range(0)), true);
  measure(state, [&] { blur.process(); });
}

template <class Morph>
void morph(benchmark::State& state, int operation) {
  const auto size = static_cast<std::uint64_t>(state.range(0));
  auto& f = frame();
  Morph kernel(f.queue, f.source, f.destination, size, 1, true);
  const cv::Mat square =
      cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * static_cast<int>(size) + 1, 2 * static_cast<int>(size) + 1));
  measure(state, [&] { kernel.process(); }, [&] {
    in_stripes(f.image, reference_out, [&](const cv::Mat& from, cv::Mat& to) {
      cv::morphologyEx(from, to, operation, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    });
  });
}
void BM_Dilate(benchmark::State& state) { morph<DilateKernel>(state, cv::MORPH_DILATE); }
void BM_Erode(benchmark::State& state) { morph<ErodeKernel>(state, cv::MORPH_ERODE); }

// Down to 1920x1080: bilinear, bicubic and box against cv::resize (itself parallel).
void BM_Resample(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  static const int kOpenCV[] = {cv::INTER_LINEAR, cv::INTER_CUBIC, cv::INTER_CUBIC, cv::INTER_AREA};
  auto& f = frame();
  TextureDesc d;
  d.width = kWidth / 2;
  d.height = kHeight / 2;
  const auto half = TextureHolder::Make(f.queue, d);
  ResampleKernel kernel(f.queue, f.source, half, mode, true);
  cv::Mat out;
  measure(state, [&] { kernel.process(); },
          [&] { cv::resize(f.image, out, cv::Size(kWidth / 2, kHeight / 2), 0, 0, kOpenCV[mode]); });
}

// A 33-point 3D table on the frame through the stream transform (trilinear sampling); its
// reference, ffmpeg's lut3d, runs from ffmpeg_lut3d.sh. Arg 0: the kernel sampling the 3D
// image per pixel; 1: StreamTransformKernel, the table in local memory per work group.
void BM_Lut3DOnFrame(benchmark::State& state) {
  auto& f = frame();
  constexpr int n = 33;
  std::vector<float> table(std::size_t{n} * n * n * 4);
  for (int b = 0, i = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r, i += 4) {
        const float last = n - 1;
        table[i] = std::pow(r / last, 0.8f);
        table[i + 1] = std::pow(g / last, 1.1f);
        table[i + 2] = std::sqrt(b / last);
        table[i + 3] = 1.0f;
      }
  TextureDesc d;
  d.width = d.height = d.depth = n;
  d.type = TextureDesc::Type::texture3d;
  StreamTransformKernel::Options options;
  options.lut = TextureHolder::Make(f.queue, d, table.data());
  options.lut_enabled = true;
  StreamTransformKernel shared(f.queue, options, f.source, f.destination, true);
  if (state.range(0)) {
    measure(state, [&] { shared.process(); });
    return;
  }
  Kernel per_pixel(f.queue, "kernel_stream_transform_ext", f.source, f.destination, true);
  per_pixel.encode_handler = [&](CommandEncoder& e) {
    shared.setup(e);
    return CommandEncoder::Size{};
  };
  measure(state, [&] { per_pixel.process(); });
}

constexpr double kMinTime = 1.0;

#define LUMIDREX_BENCH(NAME) \
  BENCHMARK(NAME)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(kMinTime)->Repetitions(3)

LUMIDREX_BENCH(BM_FrameCopy);
LUMIDREX_BENCH(BM_ImageCopy);
LUMIDREX_BENCH(BM_ImageToBuffer)->Arg(0)->Arg(1);
LUMIDREX_BENCH(BM_BufferToImage);
LUMIDREX_BENCH(BM_GaussianBlur)->Arg(2)->Arg(8)->Arg(30);
LUMIDREX_BENCH(BM_FastBlur)->Arg(2)->Arg(8)->Arg(30);
LUMIDREX_BENCH(BM_Dilate)->Arg(1)->Arg(5)->Arg(15);
LUMIDREX_BENCH(BM_Erode)->Arg(1)->Arg(5)->Arg(15);
LUMIDREX_BENCH(BM_Resample)->Arg(0)->Arg(1)->Arg(3);
LUMIDREX_BENCH(BM_Lut3DOnFrame)->Arg(0)->Arg(1);
BENCHMARK(BM_FastBlurRadius)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.3)
    ->DenseRange(1, 8, 1)
    ->DenseRange(12, 48, 4)
    ->Arg(25)
    ->Arg(49)
    ->Arg(64);

}  // namespace
}  // namespace lumidrex::bench
