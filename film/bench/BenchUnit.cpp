/*
 * Measures GPU work both in milliseconds and as a multiple F of a plain float4 copy of the same
 * frame size, which makes results easier to compare between devices. A PictureFrame holds the
 * queue, the textures and the CopyUnit for one size; time_in_f times the work and the copy in turn
 * and reports medians with their extremes. The frame generator supplies repeatable input, and
 * max_difference compares two results.
 */
#include "BenchUnit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>
#include <random>
#include <stdexcept>

#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex::bench {

double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Enqueued commands may still be running when work returns, so clFinish waits for them inside the
// timed span. It waits for the whole queue, so commands left there by earlier code are counted
// too.
double seconds_of(const void* queue, const std::function<void()>& work) {
  return seconds_of([&] {
    work();
    if (clFinish(static_cast<cl_command_queue>(const_cast<void*>(queue))) != CL_SUCCESS)
      throw std::runtime_error("the benchmark's queue did not finish");
  });
}

CopyUnit::CopyUnit(const void* queue, int width, int height) : queue_(queue), width_(width), height_(height) {
  // Four floats per pixel, 16 bytes: a 1920 x 1080 frame takes 33,177,600 bytes. The sizes are
  // widened before multiplying so that large frames do not overflow int.
  const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * 4 * sizeof(float);
  const std::vector<float> zeros(bytes / sizeof(float), 0.5f);
  a_ = MemoryHolder::Make(queue, zeros.data(), bytes, TextureDesc::kReadWrite);
  b_ = MemoryHolder::Make(queue, bytes);
  copy_ = std::make_unique<Function>(queue, "kernel_copy_float4", true, "bench/film_bench.cl");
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

// Gives the compute unit count of the queue's device, starting from 1 in case the query writes
// nothing.
int device_threads(const void* queue) {
  cl_command_queue q = static_cast<cl_command_queue>(const_cast<void*>(queue));
  cl_device_id device = nullptr;
  clGetCommandQueueInfo(q, CL_QUEUE_DEVICE, sizeof device, &device, nullptr);
  cl_uint units = 1;
  clGetDeviceInfo(device, CL_DEVICE_MAX_COMPUTE_UNITS, sizeof units, &units, nullptr);
  return static_cast<int>(units);
}

namespace {
std::vector<double> sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}
}  // namespace

// Works on a sorted copy, so the samples keep their order. Five values give v[2], four give the
// mean of v[1] and v[2], and none gives 0.
double Samples::median() const {
  if (values.empty()) return 0.0;
  const auto v = sorted(values);
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}
double Samples::min() const { return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end()); }
double Samples::max() const { return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()); }

void Samples::report(benchmark::State& state, const std::string& name) const {
  state.counters[name] = median();
  state.counters[name + "_min"] = min();
  state.counters[name + "_max"] = max();
}

void time_in_f(benchmark::State& state, const std::function<void()>& work, const CopyUnit& unit) {
  // One untimed run first, so that one-off costs such as building a program or filling caches stay
  // out of the samples.
  seconds_of(unit.queue(), work);
  Samples ms, in_f, copies;
  for (auto _ : state) {
    const double mine = seconds_of(unit.queue(), work);
    // The copy is timed right after the work in each round, so a change in device speed tends to
    // affect both and largely cancels in the ratio. Work of 6 ms against a copy of 2 ms gives F =
    // 3.
    const double copy = unit.seconds();
    ms.add(mine * 1e3);
    in_f.add(mine / copy);
    copies.add(copy);
  }
  ms.report(state, "ms");
  in_f.report(state, "F");
  state.counters["F_ms"] = copies.median() * 1e3;
}

std::vector<float> frame_pixels(FrameKind kind, int width, int height) {
  std::vector<float> pixels(std::size_t(width) * std::size_t(height) * 4);
  // The fixed seed repeats the same frame for a given size and kind. Draws come from one sequence,
  // so adding or moving one changes everything generated after it.
  std::mt19937 rng(7);
  if (kind == FrameKind::random) {
    std::uniform_real_distribution<float> dist(0.0f, 1.2f);
    // Fills alpha with random values as well, unlike the picture kind, where it is 1.
    for (auto& p : pixels) p = dist(rng);
    return pixels;
  }
  // A coarse random field (24 x 14 knots) interpolated smoothly: the large, soft variations of
  // a scene; soft discs of colour; a fine, weak texture; a few specular highlights.
  constexpr int kx = 24, ky = 14;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> knots(kx * ky * 3);
  for (auto& k : knots) k = unit(rng);
  struct Disc {
    float x, y, r, c[3];
  };
  std::vector<Disc> discs(12);
  for (auto& d : discs) d = {unit(rng), unit(rng), 0.05f + 0.2f * unit(rng), {unit(rng), unit(rng), unit(rng)}};
  std::normal_distribution<float> fine(0.0f, 0.01f);
  const auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
  for (int y = 0; y < height; ++y) {
    const float v = float(y) / float(std::max(height - 1, 1));
    for (int x = 0; x < width; ++x) {
      const float u = float(x) / float(std::max(width - 1, 1));
      const float gx = u * (kx - 1), gy = v * (ky - 1);
      // The cap at the last but one knot keeps x0 + 1 and y0 + 1 inside the grid. At the right
      // edge gx is 23, so x0 is 22 and fx is 1, which selects knot 23.
      const int x0 = std::min(int(gx), kx - 2), y0 = std::min(int(gy), ky - 2);
      const float fx = smooth(gx - float(x0)), fy = smooth(gy - float(y0));
      float* p = &pixels[(std::size_t(y) * width + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const auto k = [&](int i, int j) { return knots[((j * kx) + i) * 3 + c]; };
        const float field = (1 - fy) * ((1 - fx) * k(x0, y0) + fx * k(x0 + 1, y0)) +
                            fy * ((1 - fx) * k(x0, y0 + 1) + fx * k(x0 + 1, y0 + 1));
        // Sky-to-ground gradient, warm on the left, cool on the right.
        const float gradient = (0.85f - 0.6f * v) * (c == 0 ? 1.0f - 0.3f * u : c == 2 ? 0.7f + 0.3f * u : 0.9f);
        p[c] = 0.55f * gradient + 0.35f * field;
      }
      for (const auto& d : discs) {
        // The horizontal distance is scaled by the aspect ratio so that the discs are round in the
        // picture rather than stretched with it.
        const float dx = (u - d.x) * float(width) / float(height), dy = v - d.y;
        const float w = std::exp(-(dx * dx + dy * dy) / (d.r * d.r));
        for (int c = 0; c < 3; ++c) p[c] = p[c] * (1.0f - 0.6f * w) + 0.6f * w * d.c[c];
      }
      // The texture noise can be negative, so dark pixels are clamped at 0.
      for (int c = 0; c < 3; ++c) p[c] = std::max(0.0f, p[c] + fine(rng));
      p[3] = 1.0f;
    }
  }
  // Highlights: small bright spots above 1.
  for (int i = 0; i < 40; ++i) {
    // Staying 4 short of the edge leaves room for the 3 x 3 spot. The spots are written last and
    // replace the scene beneath them with 1.1, 1.2 and 1.3 in the three channels.
    const int cx = int(unit(rng) * float(width - 4)), cy = int(unit(rng) * float(height - 4));
    for (int y = cy; y < cy + 3; ++y)
      for (int x = cx; x < cx + 3; ++x)
        for (int c = 0; c < 3; ++c) pixels[(std::size_t(y) * width + x) * 4 + c] = 1.1f + 0.1f * float(c);
  }
  return pixels;
}

std::shared_ptr<TextureHolder> frame_texture(const void* queue, FrameKind kind, int width, int height) {
  const auto pixels = frame_pixels(kind, width, height);
  TextureDesc d;
  d.width = std::uint64_t(width);
  d.height = std::uint64_t(height);
  return TextureHolder::Make(queue, d, pixels.data());
}

// Largest absolute difference over all channels, alpha included. Textures of different sizes count
// as infinitely far apart, and a failed read throws.
double max_difference(const std::shared_ptr<TextureHolder>& a, const std::shared_ptr<TextureHolder>& b) {
  std::vector<float> pa, pb;
  if (a->get_bytes(pa) || b->get_bytes(pb)) throw std::runtime_error("cannot read a texture back");
  if (pa.size() != pb.size()) return INFINITY;
  double worst = 0.0;
  for (std::size_t i = 0; i < pa.size(); ++i) {
    const double d = std::fabs(double(pa[i]) - double(pb[i]));
    // The negated test is also true when d is NaN, which a plain d > worst would skip. NaN becomes
    // infinity, and no later value can lower it.
    if (!(d <= worst)) worst = std::isnan(d) ? INFINITY : d;
  }
  return worst;
}

// Both extra textures take the source's description, so they can be compared with each other by
// max_difference, and the copy unit moves the same number of pixels.
PictureFrame::PictureFrame(int width, int height) {
  queue = gpu_device_cache::instance().get_default_command_queue();
  source = frame_texture(queue, FrameKind::picture, width, height);
  destination = TextureHolder::Make(queue, source->get_desc());
  reference = TextureHolder::Make(queue, source->get_desc());
  unit = std::make_unique<CopyUnit>(queue, width, height);
}

// Keeps one frame per size for the life of the process, so benchmarks of the same size share its
// textures and the reference stays valid. If construction throws, the entry stays empty and the
// next call tries again.
PictureFrame& picture_frame(int width, int height) {
  static std::map<std::pair<int, int>, std::unique_ptr<PictureFrame>> frames;
  auto& f = frames[{width, height}];
  if (!f) f = std::make_unique<PictureFrame>(width, height);
  return *f;
}

}  // namespace lumidrex::bench
