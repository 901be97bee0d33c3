// GaussianBlur and FastBlur on a 3840x2160 RGBA float frame beside OpenCV's GaussianBlur of
// the same sigma; the counter "vs_opencv" is the blur's time over OpenCV's (below 1: faster).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/GaussianBlur.h"

namespace {

using namespace lumidrex;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// The same random pixels on both sides: in host memory for OpenCV and in a device texture for the
// blurs. One frame takes 3840 x 2160 x 16 = 132,710,400 bytes, so both benchmarks share it.
struct Frame {
  const void* queue = nullptr;
  cv::Mat image;
  std::shared_ptr<TextureHolder> source, destination;

  Frame() {
    queue = gpu_device_cache::instance().get_default_command_queue();
    image.create(kHeight, kWidth, CV_32FC4);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(1));
    TextureDesc d;
    d.width = kWidth;
    d.height = kHeight;
    // A matrix allocated by create has no gaps between rows, so its data can be handed over as one
    // packed block.
    source = TextureHolder::Make(queue, d, image.data);
    destination = TextureHolder::Make(queue, d);
  }
};

// Built on the first call, inside a running benchmark, so registering the benchmarks at start-up
// does not yet touch the device.
Frame& frame() {
  static Frame f;
  return f;
}

// Mean seconds of three runs after one untimed run. The empty size makes OpenCV derive the kernel
// size from sigma, and the replicated border repeats the edge pixels.
double opencv_seconds(double sigma) {
  cv::Mat out;
  cv::GaussianBlur(frame().image, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);  // warm-up
  constexpr int runs = 3;
  const auto start = Clock::now();
  for (int i = 0; i < runs; ++i)
    cv::GaussianBlur(frame().image, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
  return std::chrono::duration<double>(Clock::now() - start).count() / runs;
}

template <typename Blur>
void run(benchmark::State& state, Blur& blur, double sigma) {
  // The blur has to wait for the device inside process, otherwise the loop would time only the
  // queueing; FastBlur is built with its wait flag set for this reason.
  blur.process();  // warm-up: kernel lookup and first allocations
  double total = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    blur.process();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double mine = total / static_cast<double>(state.iterations());
  const double reference = opencv_seconds(sigma);
  state.counters["ms"] = mine * 1e3;
  state.counters["opencv_ms"] = reference * 1e3;
  // Both times are means per call in seconds, so the ratio has no unit: 5 ms against 20 ms gives
  // 0.25.
  state.counters["vs_opencv"] = mine / reference;
}

void BM_GaussianBlur(benchmark::State& state) {
  const auto radius = static_cast<float>(state.range(0));
  auto& f = frame();
  // Four channels, as the OpenCV reference blurs all four.
  GaussianBlur blur(f.queue, f.source, f.destination, math::float4{radius, radius, radius, radius},
                    ChannelsTransform{}, QVRT_ADDRESS_CLAMP, 0.001f, true);
  run(state, blur, radius * 0.5);  // sigma r / 2
}

void BM_FastBlur(benchmark::State& state) {
  const auto radius = static_cast<float>(state.range(0));
  auto& f = frame();
  FastBlur blur(f.queue, f.source, f.destination, radius, true);
  // Matches the sigma that FastBlur gives its taps in mode 0: radius 30 gives s of about 21.2 and
  // sigma of about 14.1, whereas the Gaussian benchmark uses 15 for the same radius.
  run(state, blur, 2.0 * radius / std::sqrt(2.0) / 3.0);  // sigma 2 s / 3 with s = r / sqrt(2)
}

// Wall-clock time decides the number of iterations, because CPU time of the calling thread would
// miss work done on the device.
BENCHMARK(BM_GaussianBlur)->Arg(2)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FastBlur)->Arg(2)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
