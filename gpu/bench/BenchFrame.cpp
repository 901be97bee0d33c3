/*
 * Times GPU work against a fixed yardstick, a kernel copy of one large float frame, and optionally
 * against an OpenCV reference. A single lazily built frame holds the queue, the images and the
 * copy kernel, and sets OpenCV's thread count from the device. The measuring loop runs the
 * operation, the reference and the copy in turn, sums their seconds and turns the sums into
 * counters at the end. References can split their rows into stripes that run in parallel.
 */
#include "BenchFrame.h"

#include <opencv2/core/utility.hpp>
#include <stdexcept>

#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex::bench {

using Clock = std::chrono::steady_clock;

Frame::Frame() {
  queue = gpu_device_cache::instance().get_default_command_queue();
  cl_command_queue q = static_cast<cl_command_queue>(const_cast<void*>(queue));
  cl_device_id device = nullptr;
  clGetCommandQueueInfo(q, CL_QUEUE_DEVICE, sizeof device, &device, nullptr);
  // Starts at 1 so that the thread count is still usable if the query writes nothing.
  cl_uint units = 1;
  clGetDeviceInfo(device, CL_DEVICE_MAX_COMPUTE_UNITS, sizeof units, &units, nullptr);
  threads = static_cast<int>(units);
  cv::setNumThreads(threads);

  image.create(kHeight, kWidth, CV_32FC4);
  cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(1));
  TextureDesc d;
  d.width = kWidth;
  d.height = kHeight;
  source = TextureHolder::Make(queue, d, image.data);
  destination = TextureHolder::Make(queue, d);
  // 3840 * 2160 pixels of four 4-byte floats make 132,710,400 bytes.
  const std::uint64_t bytes = std::uint64_t{kWidth} * kHeight * 4 * sizeof(float);
  buffer_a = MemoryHolder::Make(queue, image.data, bytes, TextureDesc::kReadWrite);
  buffer_b = MemoryHolder::Make(queue, bytes);
  copy = std::make_unique<Function>(queue, "kernel_copy_float4", true, "bench/bench_kernels.cl");
  // Uses members only: calling frame() from here would re-enter the static that is still being
  // constructed.
  frame_copy();  // warm-up
}

double Frame::frame_copy() const {
  return seconds_of([&] {
    copy->execute([&](CommandEncoder& e) {
      e.set(buffer_a, 0);
      e.set(buffer_b, 1);
      e.set(std::int32_t{kWidth}, 2);
      e.set(std::int32_t{kHeight}, 3);
      return CommandEncoder::Size{kWidth, kHeight, 1};
    });
  });
}

Frame& frame() {
  static Frame f;
  return f;
}

double seconds_of(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void in_stripes(const cv::Mat& source, cv::Mat& destination,
                const std::function<void(const cv::Mat& from, cv::Mat& to)>& work) {
  // Allocated before the stripes start, since they all write into this one matrix. The work must
  // fill its part in place; if it gave the part another size or type, OpenCV would allocate new
  // memory and the result would miss the destination.
  destination.create(source.size(), source.type());
  const int stripes = frame().threads;
  cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
    for (int i = range.start; i < range.end; ++i) {
      // A stripe ends where the next begins, so no row is lost or done twice. With 2160 rows and 7
      // stripes the first two are 0 to 308 and 308 to 617, and the last ends at 2160.
      const cv::Range rows(source.rows * i / stripes, source.rows * (i + 1) / stripes);
      cv::Mat to = destination.rowRange(rows);
      work(source.rowRange(rows), to);
    }
  }, stripes);
}

void measure(benchmark::State& state, const std::function<void()>& gpu, const std::function<void()>& reference) {
  auto& f = frame();
  gpu();  // warm-up: kernel lookup and first work textures
  if (reference) reference();
  double mine = 0.0, theirs = 0.0, unit = 0.0;
  // Launches the operation leaves running are timed with it.
  const auto queue = static_cast<cl_command_queue>(const_cast<void*>(f.queue));
  const auto gpu_done = [&] {
    gpu();
    if (clFinish(queue) != CL_SUCCESS) throw std::runtime_error("the benchmark's queue did not finish");
  };
  for (auto _ : state) {
    const double s = seconds_of(gpu_done);
    // Google Benchmark uses this time only for benchmarks registered with UseManualTime.
    state.SetIterationTime(s);
    mine += s;
    if (reference) theirs += seconds_of(reference);
    unit += f.frame_copy();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ms"] = mine / n * 1e3;
  // A ratio of sums, so the iteration count cancels out. With 10 iterations, 0.02 s of work and
  // 0.01 s of copies, ms is 2, F_ms is 1 and F is 2.
  state.counters["F"] = mine / unit;
  state.counters["F_ms"] = unit / n * 1e3;
  state.counters["threads"] = f.threads;
  if (reference) {
    state.counters["cv_ms"] = theirs / n * 1e3;
    state.counters["x_cv"] = mine / theirs;
  }
}

}  // namespace lumidrex::bench
