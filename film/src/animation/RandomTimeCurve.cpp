/*
 * Produces a random curve over time, one sample per next call, by interpolating between keys drawn
 * from one process-wide engine. curve_timing limits period and length first, so a cycle's buffer
 * has a bounded size and next stays inside it. update only drops the samples when a setting
 * changes; next then draws a new cycle, as it does when a cycle ends. Each curve has its own mutex
 * and takes the engine's inside it, never the reverse.
 */
#include "lumidrex/film/animation/RandomTimeCurve.h"

#include <algorithm>
#include <vector>

namespace lumidrex {

CurveEngine::CurveEngine() : engine_(std::random_device{}()) {}

void CurveEngine::seed(std::uint32_t value) {
  std::lock_guard lock(mutex_);
  engine_.seed(value);
}

float CurveEngine::uniform(float a, float b) {
  std::uint32_t x = 0;
  {
    std::lock_guard lock(mutex_);
    x = static_cast<std::uint32_t>(engine_());
  }
  // The top 24 bits fit a float exactly, so u runs from 0 to 1 - 2^-24 and never reaches 1.
  const float u = static_cast<float>(x >> 8) * 5.9604645e-8f;  // 2^-24
  return a + u * (b - a);
}

CurveEngine& curve_engine() {
  static CurveEngine engine;
  return engine;
}

CurveTiming curve_timing(int period, int length) {
  constexpr auto most = static_cast<std::int64_t>(kMaxCurveSamples);
  CurveTiming timing;
  timing.period = static_cast<int>(std::clamp<std::int64_t>(period, 1, most / 2));
  // Keeps period * (length + 1) within the limit. If that were 1000, a period of 24 would allow a
  // length of 1000 / 24 - 1 = 40, hence 984 samples. The period's cap of half the limit keeps this
  // upper bound at 1 or more.
  timing.length = static_cast<int>(std::clamp<std::int64_t>(length, 1, most / timing.period - 1));
  return timing;
}

std::size_t curve_cycle_samples(const CurveTiming& timing) {
  const std::int64_t period = timing.period, length = timing.length;
  return static_cast<std::size_t>(period * (length + 1));
}

void RandomTimeCurveProtocol::update(float min, float max) { update(min, max, 1, 24); }

// This form also switches random steps off.
void RandomTimeCurveProtocol::update(float min, float max, int period, int length) {
  update(min, max, period, length, false);
}

class RandomTimeCurveImpl : public RandomTimeCurveProtocol {
 public:
  RandomTimeCurveImpl(float min, float max, float start_value, int period, int length, bool random_step)
      : min_(min), max_(max), start_value_(start_value), timing_(curve_timing(period, length)), random_step_(random_step) {}

  float min() const override {
    std::lock_guard lock(mutex_);
    return min_;
  }
  float max() const override {
    std::lock_guard lock(mutex_);
    return max_;
  }

  using RandomTimeCurveProtocol::update;
  void update(float min, float max, int period, int length, bool random_step) override {
    std::lock_guard lock(mutex_);
    // A NaN compares unequal to everything, so it always counts as a change.
    const bool changed = !(min == min_) || !(max == max_) || random_step != random_step_;
    if (changed) {
      min_ = min;
      max_ = max;
    }
    random_step_ = random_step;
    const CurveTiming timing = curve_timing(period, length);
    // Unchanged settings keep the position in the cycle, so update can be called every frame.
    // Emptying the samples makes next start over from the start value.
    if (timing.period != timing_.period || timing.length != timing_.length || changed) samples_.clear();
    timing_ = timing;
  }

  float next() override {
    std::lock_guard lock(mutex_);
    const int p = timing_.period;
    const int n = p * timing_.length;  // within kMaxCurveSamples
    // Period 4 and length 2 give 12 samples with keys at 0, 4 and 8; after 8 calls a new cycle
    // begins.
    if (counter_ >= n || counter_ == 0 || samples_.empty()) rebuild(curve_cycle_samples(timing_));

    float e = 1.f;
    float f = 1.f;
    if (random_step_) {
      e = curve_engine().uniform(0.f, 1.f);
      f = curve_engine().uniform(0.f, 1.f);
    }
    const int step = static_cast<int>(static_cast<float>(p) * e);
    // The key moves at most p per period, so key_index_ + step is at most p * length, which is
    // inside the buffer.
    if (counter_ != 0 && counter_ % p == 0) key_index_ += step;
    const float a = samples_[static_cast<std::size_t>(key_index_)];
    const float b = samples_[static_cast<std::size_t>(key_index_ + step)];
    // A step of 0 would divide by zero; both keys are then the same sample, so the divisor does
    // not matter. With random steps t can exceed 1 (counter 3, key 0, step 1 gives 3), so the
    // result can leave [min, max].
    const float t = static_cast<float>(counter_ - key_index_) / static_cast<float>(step != 0 ? step : p);
    f *= t;
    ++counter_;
    return a + (b - a) * f;
  }

 private:
  // New keys for a cycle of size samples, drawn in increasing index.
  void rebuild(std::size_t size) {
    samples_.assign(size, 0.f);
    // Random steps can land on any index, so every sample needs a value. Otherwise only multiples
    // of the period are read.
    const std::size_t stride = random_step_ ? 1 : static_cast<std::size_t>(timing_.period);
    for (std::size_t i = 0; i < size; i += stride)
      samples_[i] = i == 0 || i == size - 1 ? start_value_ : curve_engine().uniform(min_, max_);
    counter_ = 0;
    key_index_ = 0;
  }

  float min_;
  float max_;
  float start_value_;
  CurveTiming timing_;
  int counter_ = 0;
  int key_index_ = 0;
  std::vector<float> samples_;
  bool random_step_;
  mutable std::mutex mutex_;
};

RandomTimeCurve::RandomTimeCurve(float min, float max, float start_value, int period, int length, bool random_step)
    : impl_(std::make_shared<RandomTimeCurveImpl>(min, max, start_value, period, length, random_step)) {}

float RandomTimeCurve::min() const { return impl_->min(); }
float RandomTimeCurve::max() const { return impl_->max(); }
void RandomTimeCurve::update(float min, float max) { update(min, max, 1, 24); }
void RandomTimeCurve::update(float min, float max, int period, int length) {
  impl_->update(min, max, period, length);
}
void RandomTimeCurve::update(float min, float max, int period, int length, bool random_step) {
  impl_->update(min, max, period, length, random_step);
}
float RandomTimeCurve::next() { return impl_->next(); }

}  // namespace lumidrex
