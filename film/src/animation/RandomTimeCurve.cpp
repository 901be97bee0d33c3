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
  const float u = static_cast<float>(x >> 8) * 5.9604645e-8f;  // 2^-24
  return a + u * (b - a);
}

CurveEngine& curve_engine() {
  static CurveEngine engine;
  return engine;
}

void RandomTimeCurveProtocol::update(float min, float max) { update(min, max, 1, 24); }

void RandomTimeCurveProtocol::update(float min, float max, int period, int length) {
  update(min, max, period, length, false);
}

class RandomTimeCurveImpl : public RandomTimeCurveProtocol {
 public:
  RandomTimeCurveImpl(float min, float max, float start_value, int period, int length, bool random_step)
      : min_(min),
        max_(max),
        start_value_(start_value),
        period_(std::max(period, 1)),
        length_(std::max(length, 1)),
        random_step_(random_step) {}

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
    const int old_period = period_;
    const int old_length = length_;
    period_ = std::max(period, 1);
    const int new_length = std::max(length, 1);
    if (new_length != old_length) {
      length_ = new_length;
      samples_.clear();
    } else if (period_ != old_period || changed) {
      samples_.clear();
    }
  }

  float next() override {
    std::lock_guard lock(mutex_);
    const int p = period_;
    const int n = p * length_;
    if (counter_ >= n || counter_ == 0 || samples_.empty()) rebuild(n + p);

    float e = 1.f;
    float f = 1.f;
    if (random_step_) {
      e = curve_engine().uniform(0.f, 1.f);
      f = curve_engine().uniform(0.f, 1.f);
    }
    const int step = static_cast<int>(static_cast<float>(p) * e);
    if (counter_ != 0 && counter_ % p == 0) key_index_ += step;
    const float a = samples_[static_cast<std::size_t>(key_index_)];
    const float b = samples_[static_cast<std::size_t>(key_index_ + step)];
    const float t = static_cast<float>(counter_ - key_index_) / static_cast<float>(step != 0 ? step : p);
    f *= t;
    ++counter_;
    return a + (b - a) * f;
  }

 private:
  // New keys for a cycle of size samples, drawn in increasing index.
  void rebuild(int size) {
    samples_.assign(static_cast<std::size_t>(size), 0.f);
    const int stride = random_step_ ? 1 : period_;
    for (int i = 0; i < size; i += stride) {
      samples_[static_cast<std::size_t>(i)] =
          i == 0 || i == size - 1 ? start_value_ : curve_engine().uniform(min_, max_);
    }
    counter_ = 0;
    key_index_ = 0;
  }

  float min_;
  float max_;
  float start_value_;
  int period_;
  int length_;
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
