#pragma once
// What every film benchmark shares: the unit F (one float4 buffer-to-buffer copy of the frame by
// a plain kernel on the same queue), per-iteration samples reported as median, min and max, the
// random and the picture-like frame, and the largest difference between two outputs.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex::bench {

double seconds_of(const std::function<void()>& work);
// The same until the queue has finished: launches that the work leaves running (kernels that do
// not wait for their launches) are timed with it, not with whatever waits next on the queue.
double seconds_of(const void* queue, const std::function<void()>& work);

// One F launch over a frame of a size, waited for.
class CopyUnit {
 public:
  CopyUnit(const void* queue, int width, int height);
  double seconds() const;
  const void* queue() const { return queue_; }

 private:
  const void* queue_;
  int width_, height_;
  std::shared_ptr<MemoryHolder> a_, b_;
  std::unique_ptr<Function> copy_;
};

// Compute units of the queue's device (PoCL runs that many threads).
int device_threads(const void* queue);

// Values of one quantity, one per iteration.
struct Samples {
  std::vector<double> values;
  void add(double v) { values.push_back(v); }
  double median() const;
  double min() const;
  double max() const;
  // name (median), name_min and name_max.
  void report(benchmark::State& state, const std::string& name) const;
};

// Times `work` once per iteration, until the unit's queue has finished, each beside one F of
// `unit`: ms, F (the time over that iteration's F) and F_ms, each reported. Runs `work` once
// before, untimed (kernel lookup, pool items).
void time_in_f(benchmark::State& state, const std::function<void()>& work, const CopyUnit& unit);

enum class FrameKind { random = 0, picture = 1 };

// RGBA floats, rows from the top. Random: uniform 0 to 1.2 per channel. Picture: smooth
// gradients, soft shapes, fine texture and highlights above 1, as a photograph has.
std::vector<float> frame_pixels(FrameKind kind, int width, int height);

// A float RGBA texture of the frame on the queue.
std::shared_ptr<TextureHolder> frame_texture(const void* queue, FrameKind kind, int width, int height);

// Largest absolute difference of two textures of one size (read back as floats).
double max_difference(const std::shared_ptr<TextureHolder>& a, const std::shared_ptr<TextureHolder>& b);

// The picture-like frame of a size on the default queue, two textures of its kind to write and
// its F; made once per size by picture_frame.
struct PictureFrame {
  const void* queue = nullptr;
  std::shared_ptr<TextureHolder> source, destination, reference;
  std::unique_ptr<CopyUnit> unit;
  PictureFrame(int width, int height);
};
PictureFrame& picture_frame(int width, int height);

}  // namespace lumidrex::bench
