#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CurveReference.h"
#include "lumidrex/film/animation/RandomTimeCurve.h"

namespace lumidrex {
namespace {

using test::curve_reference;

constexpr unsigned kSeed = 7;

std::vector<float> run(RandomTimeCurve& curve, int frames) {
  std::vector<float> out;
  for (int i = 0; i < frames; ++i) out.push_back(curve.next());
  return out;
}

// The next draw of the engine: tells how many draws the curve took.
float next_draw() { return curve_engine().uniform(0.f, 1.f); }

TEST(RandomTimeCurve, WorkedExampleMatchesNumpysMersenneTwister) {
  const auto ref = curve_reference(kSeed, -2.f, 3.f, 2);
  ASSERT_EQ(ref.example.size(), 13u);
  curve_engine().seed(kSeed);
  RandomTimeCurve curve(-2.f, 3.f, 0.f, 3, 2, false);
  EXPECT_EQ(curve.min(), -2.f);
  EXPECT_EQ(curve.max(), 3.f);
  const auto got = run(curve, 13);
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], ref.example[i], 2e-6f) << "frame " << i;
  // Two keys a cycle and three cycles begun: six draws.
  EXPECT_EQ(next_draw(), ref.draws[6]);
}

// With random step every sample is a key and each frame draws the step and the fraction, which
// may carry the curve past its next key.
TEST(RandomTimeCurve, RandomStepMatchesNumpysMersenneTwister) {
  const auto ref = curve_reference(kSeed, -0.5f, 1.3f, 2);
  ASSERT_EQ(ref.jitter.size(), 13u);
  curve_engine().seed(kSeed);
  RandomTimeCurve curve(-0.5f, 1.3f, 1.f, 3, 2, true);
  const auto got = run(curve, 13);
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], ref.jitter[i], 2e-6f) << "frame " << i;
  // Three cycles begun, seven keys each; two draws a frame.
  EXPECT_EQ(next_draw(), ref.draws[3 * 7 + 2 * 13]);
}

// Over [0, 1) a key is the draw itself.
TEST(RandomTimeCurve, PeriodOneStepsThroughTheKeysAndLengthOneRestartsEveryFrame) {
  const auto ref = curve_reference(kSeed, 0.f, 1.f, 1);
  const auto& u = ref.draws;
  curve_engine().seed(kSeed);
  RandomTimeCurve keys(0.f, 1.f, 0.25f, 1, 4, false);
  EXPECT_EQ(run(keys, 6), (std::vector<float>{0.25f, u[0], u[1], u[2], 0.25f, u[3]}));

  // Period and length 1 (also from 0 and negative values): the start value, and no draw.
  curve_engine().seed(kSeed);
  RandomTimeCurve single(0.f, 1.f, 0.5f, 1, 1, false);
  RandomTimeCurve clamped(0.f, 1.f, 0.5f, 0, -3, false);
  EXPECT_EQ(run(single, 4), std::vector<float>(4, 0.5f));
  EXPECT_EQ(run(clamped, 4), std::vector<float>(4, 0.5f));
  EXPECT_EQ(next_draw(), u[0]);

  // Length 1: period frames from the start value towards one key, then again.
  curve_engine().seed(kSeed);
  RandomTimeCurve towards(0.f, 1.f, 0.f, 3, 1, false);
  const auto values = run(towards, 4);
  EXPECT_EQ(values[0], 0.f);
  EXPECT_NEAR(values[1], u[0] / 3.f, 1e-7f);
  EXPECT_NEAR(values[2], 2.f * u[0] / 3.f, 1e-7f);
  EXPECT_EQ(values[3], 0.f);

  // With random step and period 1 the step is always 0: the start value throughout.
  RandomTimeCurve jitter(0.f, 1.f, 0.75f, 1, 5, true);
  EXPECT_EQ(run(jitter, 7), std::vector<float>(7, 0.75f));

  // min above max: keys are drawn between them all the same.
  curve_engine().seed(kSeed);
  RandomTimeCurve reversed(1.f, 0.f, 0.f, 1, 3, false);
  EXPECT_EQ(run(reversed, 3), (std::vector<float>{0.f, 1.f - u[0], 1.f - u[1]}));
}

// A cycle takes period (length + 1) samples. Periods and lengths whose product is past the 32-bit
// range (46341 squared) or whose cycle would take gigabytes (length 2e9) are cut so that a cycle
// holds at most 65536 samples; such curves run, with and without random step, inside their range.
TEST(RandomTimeCurve, HugePeriodsAndLengthsAreCutToTheSampleCap) {
  EXPECT_EQ(kMaxCurveSamples, 65536u);
  const struct {
    int period, length;
    int cut_period, cut_length;
    std::size_t samples;
  } cases[] = {
      {120, 120, 120, 120, 14520},                     // the controls' largest
      {46341, 46341, 32768, 1, 65536},                 // half the cap a period, one key a cycle
      {3, 2000000000, 3, 21844, 65535},                // 65536 / 3 - 1 keys
      {2147483647, -2147483647 - 1, 32768, 1, 65536},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.period) + " x " + std::to_string(c.length));
    const CurveTiming timing = curve_timing(c.period, c.length);
    EXPECT_EQ(timing.period, c.cut_period);
    EXPECT_EQ(timing.length, c.cut_length);
    EXPECT_EQ(curve_cycle_samples(timing), c.samples);
    for (const bool random_step : {false, true}) {
      RandomTimeCurve curve(-1.f, 1.f, 0.f, c.period, c.length, random_step);
      for (const float value : run(curve, 3)) {
        EXPECT_GE(value, -1.f);
        EXPECT_LE(value, 1.f);
      }
    }
    RandomTimeCurve updated(-1.f, 1.f, 0.f, 2, 3, false);
    run(updated, 2);
    updated.update(-1.f, 1.f, c.period, c.length, false);
    EXPECT_EQ(updated.next(), 0.f);  // a new cycle at the start value
  }
}

TEST(RandomTimeCurve, UpdatesRestartTheCycleOnlyWhenSomethingChanged) {
  const auto ref = curve_reference(kSeed, 0.f, 1.f, 1);
  const auto& u = ref.draws;

  curve_engine().seed(kSeed);
  RandomTimeCurve plain(0.f, 1.f, 0.f, 2, 3, false);
  const auto expected = run(plain, 8);
  curve_engine().seed(kSeed);
  RandomTimeCurve updated(0.f, 1.f, 0.f, 2, 3, false);
  std::vector<float> got;
  for (int i = 0; i < 8; ++i) {
    updated.update(0.f, 1.f, 2, 3, false);
    got.push_back(updated.next());
  }
  EXPECT_EQ(got, expected);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Change {
    const char* what;
    float min, max;
    int period, length;
    bool random_step;
  };
  for (const Change& c : {Change{"min", 0.5f, 1.f, 2, 3, false}, Change{"max", 0.f, 2.f, 2, 3, false},
                          Change{"random step", 0.f, 1.f, 2, 3, true}, Change{"period", 0.f, 1.f, 3, 3, false},
                          Change{"length", 0.f, 1.f, 2, 4, false}, Change{"not a number", nan, 1.f, 2, 3, false}}) {
    RandomTimeCurve curve(0.f, 1.f, 0.f, 2, 3, false);
    run(curve, 3);
    curve.update(c.min, c.max, c.period, c.length, c.random_step);
    EXPECT_EQ(std::isnan(curve.min()), std::isnan(c.min)) << c.what;
    if (std::isnan(c.min)) continue;        // its keys are not numbers either
    EXPECT_EQ(curve.next(), 0.f) << c.what;  // back at the start value
  }

  // A range that is not a number counts as changed on every update: each one redraws the keys.
  curve_engine().seed(kSeed);
  RandomTimeCurve undefined(0.f, 1.f, 0.f, 2, 3, false);
  for (int i = 0; i < 2; ++i) {
    undefined.update(nan, 1.f, 2, 3, false);
    undefined.next();
  }
  EXPECT_EQ(next_draw(), u[6]);  // three keys a cycle, two cycles

  // The two-value update: period 1, length 24, no random step.
  curve_engine().seed(kSeed);
  RandomTimeCurve two(0.f, 1.f, 0.f, 3, 2, true);
  two.update(0.f, 1.f);
  EXPECT_EQ(run(two, 3), (std::vector<float>{0.f, u[0], u[1]}));
  EXPECT_EQ(next_draw(), u[23]);  // 23 random keys and the start value at both ends
}

}  // namespace
}  // namespace lumidrex
