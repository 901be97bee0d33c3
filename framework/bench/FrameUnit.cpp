/*
 * Measures a piece of work as a multiple of a plain frame copy, and makes and compares the
 * textures such measurements need. CopyUnit owns the two buffers and the kernel; measure() times
 * the work and the copy in turn through seconds_of() and gathers both in Samples, which become
 * counters of the benchmark state. picture_texture() makes an input frame and max_difference()
 * compares two outputs.
 */
#include "FrameUnit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>

namespace lumidrex::bench {

// Wall time until work returns, so work has to wait for its GPU commands itself, or only their
// submission is timed.
double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

CopyUnit::CopyUnit(const void* queue, int width, int height) : width_(width), height_(height) {
  // Widened to 64 bits before multiplying: 1920 x 1080 pixels of four floats take 33,177,600
  // bytes.
  const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * 4 * sizeof(float);
  const std::vector<float> values(bytes / sizeof(float), 0.5f);
  a_ = MemoryHolder::Make(queue, values.data(), bytes, TextureDesc::kReadWrite);
  b_ = MemoryHolder::Make(queue, bytes);
  copy_ = std::make_unique<Function>(queue, "kernel_copy_float4", true, "bench/light_bench.cl");
  seconds();  // warm-up
}

double CopyUnit::seconds() const {
  return seconds_of([&] {
    copy_->execute([&](CommandEncoder& e) {
      e.set(a_, 0);
      e.set(b_, 1);
      e.set(std::int32_t{width_}, 2);
      e.set(std::int32_t{height_}, 3);
      return CommandEncoder::Size{std::uint64_t(width_), std::uint64_t(height_), 1};
    });
  });
}

double Samples::median() const {
  if (values.empty()) return 0.0;
  // Sorts a copy, so values keeps the order of the iterations. Of {4, 1, 3, 2} the middle pair is
  // 2 and 3, giving 2.5.
  auto v = values;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

void Samples::report(benchmark::State& state, const std::string& name) const {
  state.counters[name] = median();
  // For no samples min_element returns end(), which must not be dereferenced.
  state.counters[name + "_min"] = values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
  state.counters[name + "_max"] = values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

std::shared_ptr<TextureHolder> picture_texture(const void* queue, int width, int height) {
  std::vector<float> pixels(std::size_t(width) * std::size_t(height) * 4);
  // A fixed seed and a fixed order of draws repeat the same picture on each call; an extra draw
  // shifts the values after it.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::normal_distribution<float> fine(0.0f, 0.01f);
  struct Disc {
    float x, y, r, c[3];
  };
  std::vector<Disc> discs(12);
  for (auto& d : discs) d = {unit(rng), unit(rng), 0.05f + 0.2f * unit(rng), {unit(rng), unit(rng), unit(rng)}};
  for (int y = 0; y < height; ++y) {
    const float v = float(y) / float(std::max(height - 1, 1));
    for (int x = 0; x < width; ++x) {
      const float u = float(x) / float(std::max(width - 1, 1));
      float* p = &pixels[(std::size_t(y) * width + x) * 4];
      for (int c = 0; c < 3; ++c)
        p[c] = (0.85f - 0.6f * v) * (c == 0 ? 1.0f - 0.3f * u : c == 2 ? 0.7f + 0.3f * u : 0.9f);
      for (const auto& d : discs) {
        // Distances count in frame heights, which keeps the discs round on a wide frame; at
        // distance r the weight is exp(-1), about 0.37.
        const float dx = (u - d.x) * float(width) / float(height), dy = v - d.y;
        const float w = std::exp(-(dx * dx + dy * dy) / (d.r * d.r));
        for (int c = 0; c < 3; ++c) p[c] = p[c] * (1.0f - 0.6f * w) + 0.6f * w * d.c[c];
      }
      for (int c = 0; c < 3; ++c) p[c] = std::max(0.0f, p[c] + fine(rng));
      p[3] = 1.0f;
    }
  }
  for (int i = 0; i < 40; ++i) {
    // The margin of 4 keeps each 3 x 3 square inside a frame of at least 4 x 4 pixels.
    const int cx = int(unit(rng) * float(width - 4)), cy = int(unit(rng) * float(height - 4));
    for (int y = cy; y < cy + 3; ++y)
      for (int x = cx; x < cx + 3; ++x)
        for (int c = 0; c < 3; ++c) pixels[(std::size_t(y) * width + x) * 4 + c] = 1.1f + 0.1f * float(c);
  }
  TextureDesc d;
  d.width = std::uint64_t(width);
  d.height = std::uint64_t(height);
  return TextureHolder::Make(queue, d, pixels.data());
}

double max_difference(const std::shared_ptr<TextureHolder>& a, const std::shared_ptr<TextureHolder>& b) {
  std::vector<float> pa, pb;
  if (a->get_bytes(pa) || b->get_bytes(pb)) throw std::runtime_error("cannot read a texture back");
  if (pa.size() != pb.size()) return INFINITY;
  double worst = 0.0;
  for (std::size_t i = 0; i < pa.size(); ++i) {
    const double d = std::fabs(double(pa[i]) - double(pb[i]));
    // Written as a negation so that a NaN, which fails the comparison, counts as an infinite
    // difference.
    if (!(d <= worst)) worst = std::isnan(d) ? INFINITY : d;
  }
  return worst;
}

void measure(benchmark::State& state, const CopyUnit& unit, const std::function<void()>& run) {
  run();  // warm-up: kernel lookup and pool items
  Samples ms, f;
  for (auto _ : state) {
    const double s = seconds_of(run);
    const double copy = unit.seconds();
    ms.add(s * 1e3);
    // A run of 12 ms against a copy of 3 ms gives 4.
    f.add(s / copy);
  }
  ms.report(state, "ms");
  f.report(state, "F");
}

}  // namespace lumidrex::bench
