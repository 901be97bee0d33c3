#pragma once
// Random per-frame curves: a smooth random wander inside a range, with fresh keys every cycle.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

namespace lumidrex {

// The process-wide 32-bit Mersenne Twister that every curve draws from; its draws are
// serialised by a lock of its own.
class CurveEngine {
 public:
  // Seeded with one value of the platform's random device.
  CurveEngine();

  // Restarts the sequence from value (std::mt19937's seeding).
  void seed(std::uint32_t value);
  // a + u (b - a) in single precision, u being the top 24 bits of the next output times 2^-24;
  // also when a > b.
  float uniform(float a, float b);

 private:
  std::mutex mutex_;
  std::mt19937 engine_;
};

// Made on first use.
CurveEngine& curve_engine();

// The most samples one cycle of a curve holds.
inline constexpr std::size_t kMaxCurveSamples = std::size_t{1} << 16;

// Period and length as a curve keeps them: each at least 1, the period at most half of
// kMaxCurveSamples and the length cut so that a cycle's samples stay within it.
struct CurveTiming {
  int period = 1;
  int length = 1;
};
CurveTiming curve_timing(int period, int length);
// The samples a cycle of a curve with this timing holds: period (length + 1), in 64 bits.
std::size_t curve_cycle_samples(const CurveTiming& timing);

class RandomTimeCurveProtocol {
 public:
  virtual float min() const = 0;
  virtual float max() const = 0;
  // Period 1 and length 24.
  virtual void update(float min, float max);
  // Without random step.
  virtual void update(float min, float max, int period, int length);
  virtual void update(float min, float max, int period, int length, bool random_step) = 0;
  // The value of this frame; every call is one frame.
  virtual float next() = 0;
  virtual ~RandomTimeCurveProtocol() = default;
};

class RandomTimeCurveImpl;

// A curve from min to max. Keys sit every period frames, length keys a cycle; the first key
// of a cycle is start_value, the others are uniform draws, and the curve runs in straight
// lines from key to key. After period x length frames a new cycle starts with new keys.
// With random_step every sample is a key and the step between keys jitters each frame.
// An update that changes range, period, length or random step restarts the cycle.
// Every operation holds the curve's own lock, so a curve may be shared between threads.
class RandomTimeCurve : public RandomTimeCurveProtocol {
 public:
  // Period and length go through curve_timing.
  RandomTimeCurve(float min, float max, float start_value, int period, int length, bool random_step);

  float min() const override;
  float max() const override;
  void update(float min, float max) override;
  void update(float min, float max, int period, int length) override;
  void update(float min, float max, int period, int length, bool random_step) override;
  float next() override;

 private:
  std::shared_ptr<RandomTimeCurveImpl> impl_;
};

}  // namespace lumidrex
