#include "lumidrex/film/effects/FilmCompression.h"

#include "FilmKernelFixture.h"
#include "lumidrex/testing/Ramps.h"

namespace lumidrex {
namespace {

using test::Image;

struct Compression {
  float impact, white_point, range, color_density;

  void apply(State& state) const {
    auto& record = state.film_compression;
    record.impact.value = impact;
    record.white_point.value = white_point;
    record.range.value = range;
    record.color_density.value = color_density;
  }
  nlohmann::json params() const {
    return {{"impact", impact}, {"white_point", white_point}, {"range", range}, {"color_density", color_density}};
  }
};

class FilmCompressionTest : public test::FilmKernelTest {};

TEST_F(FilmCompressionTest, MatchesNumpyOnColourRampsAndWritesAlphaOne) {
  const std::vector<Compression> cases = {
      {60, 100, 30, 50},   // defaults
      {100, 50, 0, 0},     // strongest tone, lowest white point, luminosity blend only
      {0, 120, 100, 100},  // no tone change (power 0), widest range, normal blend only
      {35, 0, 70, 25},     // white point 0 divides by 0.000001
  };
  FilmCompression kernel(queue, State{}, nullptr, nullptr, true);
  // Negative channels, highlights beyond 1 and alphas below 1.
  const Image source = test::ramp_image(16, 9, -0.1f, 1.4f);
  EXPECT_TRUE(matches_reference(kernel, "FilmCompression_reference.py", cases, {source}, 1e-5f));
  EXPECT_TRUE(matches_reference(kernel, "FilmCompression_reference.py", std::vector{cases[3]}, {test::ramp_image(7, 5)},
                                1e-5f, 10, 10));
  for (const auto& c : cases) {
    State state;
    c.apply(state);
    kernel.set_state(state);
    const Image got = run(kernel, source);
    for (std::size_t i = 3; i < got.pixels.size(); i += 4) ASSERT_EQ(got.pixels[i], 1.0f) << c.params().dump();
  }
}

// Scene-linear and log footage reaches the kernel with values above 1: along exposure ramps up
// to 4 (grey and saturated) the ramped channels keep rising or level off, never turn back, and
// move by small steps; a grey above 1 stays at least 1.
TEST_F(FilmCompressionTest, RampsAboveOneNeitherTurnBackNorDarken) {
  const std::vector<Compression> cases = {{60, 100, 30, 50}, {100, 50, 0, 0}};
  const std::vector<std::array<float, 3>> directions = {{1, 1, 1}, {1, 0.5f, 0.2f}, {0.2f, 0.6f, 1}, {0.9f, 0.8f, 0.5f}};
  constexpr int kSteps = 512;
  Image source(kSteps, static_cast<int>(directions.size()));
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < kSteps; ++x) {
      const float t = 4.0f * x / (kSteps - 1);
      float* p = source.at(x, y);
      for (int c = 0; c < 3; ++c) p[c] = directions[y][c] * t;
      p[3] = 1.0f;
    }
  FilmCompression kernel(queue, State{}, nullptr, nullptr, true);
  for (const auto& settings : cases) {
    State state;
    settings.apply(state);
    kernel.set_state(state);
    const Image got = run(kernel, source);
    for (int y = 0; y < source.height; ++y) {
      for (int c = 0; c < 3; ++c) {
        std::vector<double> channel;
        double step = 0;
        for (int x = 0; x < kSteps; ++x) {
          channel.push_back(got.at(x, y)[c]);
          if (x > 0) step = std::max(step, std::fabs(channel[x] - channel[x - 1]));
        }
        const std::string where = settings.params().dump() + " ramp " + std::to_string(y) + " channel " + std::to_string(c);
        EXPECT_EQ(test::reversals(channel, 0.002), 0) << where;
        EXPECT_LT(step, 0.03) << where;
        if (y == 0) {
          EXPECT_GE(channel.back(), 1.0) << where;
        }
      }
    }
  }
}

// Only the film_compression record is kept: set_state takes it and nothing else.
TEST_F(FilmCompressionTest, KeepsOnlyItsRecord) {
  State state;
  state.film_compression.impact.value = 12.0f;
  FilmCompression kernel(queue, state, nullptr, nullptr, true);
  EXPECT_EQ(kernel.get_record().impact.value, 12.0f);
  state.film_compression.range.value = 77.0f;
  kernel.set_state(state);
  EXPECT_EQ(kernel.get_record().range.value, 77.0f);
  static_assert(sizeof(FilmCompression) < sizeof(Kernel) + sizeof(State));
}

}  // namespace
}  // namespace lumidrex
