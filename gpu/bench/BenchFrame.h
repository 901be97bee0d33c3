#pragma once
// The benchmark frame (3840x2160 RGBA float on the default OpenCL device), the frame copy unit F
// and OpenCV references at the device's thread count.
//
// Every GPU figure is timed interleaved with F (one float4 buffer copy of the frame by a kernel)
// and, where there is one, with its OpenCV reference, so load from other processes shifts both
// sides alike. Counters: ms (the GPU operation), F (ms over F), cv_ms and x_cv (ms over cv_ms),
// threads (compute units of the device, also the OpenCV thread count).

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>

#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex::bench {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

struct Frame {
  const void* queue = nullptr;
  int threads = 1;
  cv::Mat image;  // random in [0, 1)
  std::shared_ptr<TextureHolder> source, destination;
  std::shared_ptr<MemoryHolder> buffer_a, buffer_b;
  std::unique_ptr<Function> copy;  // the F kernel

  Frame();
  // One F launch, waited for; seconds.
  double frame_copy() const;
};

Frame& frame();

double seconds_of(const std::function<void()>& work);

// OpenCV over `frame().threads` row stripes of the whole image, each stripe a region of it
// (its borders read the real neighbours), all stripes at once.
void in_stripes(const cv::Mat& source, cv::Mat& destination,
                const std::function<void(const cv::Mat& from, cv::Mat& to)>& work);

// Runs gpu (and reference when given) interleaved with F each iteration; sets the counters.
void measure(benchmark::State& state, const std::function<void()>& gpu,
             const std::function<void()>& reference = {});

}  // namespace lumidrex::bench
