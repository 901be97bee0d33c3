#pragma once
// What the light-effect benchmarks share: the unit F (one float4 buffer-to-buffer copy of the
// frame by a plain kernel on the same queue), per-iteration samples reported as median, min and
// max, a picture-like frame, and the largest difference between two outputs.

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

// One F launch over a frame of a size, waited for.
class CopyUnit {
 public:
  CopyUnit(const void* queue, int width, int height);
  double seconds() const;

 private:
  int width_, height_;
  std::shared_ptr<MemoryHolder> a_, b_;
  std::unique_ptr<Function> copy_;
};

// Values of one quantity, one per iteration: name (median), name_min and name_max.
struct Samples {
  std::vector<double> values;
  void add(double v) { values.push_back(v); }
  double median() const;
  void report(benchmark::State& state, const std::string& name) const;
};

// Smooth gradients, soft discs of colour, a fine weak texture and small highlights above 1.
std::shared_ptr<TextureHolder> picture_texture(const void* queue, int width, int height);

// Largest absolute difference of two textures of one size (read back as floats).
double max_difference(const std::shared_ptr<TextureHolder>& a, const std::shared_ptr<TextureHolder>& b);

// Times run and F alternately for the benchmark's iterations (after one warm-up run) and
// reports ms and F (run over the F of the same iteration).
void measure(benchmark::State& state, const CopyUnit& unit, const std::function<void()>& run);

}  // namespace lumidrex::bench
