#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CurveReference.h"
#include "lumidrex/film/animation/StateAnimator.h"

namespace lumidrex {
namespace {

using test::curve_reference;

constexpr unsigned kSeed = 11;

// Everything that moves is off: film breath, gate weave, film damage, print and colour head.
State still_state() {
  State s;
  s.print_options.enabled = false;
  s.print_options.color_head.enabled = false;
  s.film_breath.enabled = false;
  s.gate_weave.enabled = false;
  s.film_damage.enabled = false;
  return s;
}

std::vector<float> factors(const State& s) {
  std::vector<float> out;
  for (const auto& type : s.film_damage.damage_types_locked()) out.push_back(type.type_params.amount_factor);
  return out;
}

// The page values that the animation replaces, set apart from the defaults.
void set_page_values(State& s) {
  s.print_options.exposure = 2.f;
  s.print_options.tonal_contrast.value = 20.f;
  s.print_options.color_head.yellow.value = 10.f;
  s.print_options.color_head.preserve_density = true;
  s.gate_weave.translate_x = 5.f;
  s.gate_weave.scale = 3.f;
  for (auto type : s.film_damage.damage_types_locked()) {
    type.type_params.amount_factor = 0.3f;
    s.film_damage.set_damage_type(type);
  }
}

TEST(StateAnimator, GateWeaveWithDefaultSettingsZoomsBy0984435) {
  StateAnimator animator;
  for (int frame = 0; frame < 30; ++frame) {
    State s;
    s.gate_weave.enabled = true;
    animator.animate(s);
    EXPECT_NEAR(s.gate_weave.scale, 0.984435f, 1e-6f) << frame;
    EXPECT_LE(std::fabs(s.gate_weave.translate_x), 0.00025f);
    EXPECT_LE(std::fabs(s.gate_weave.translate_y), 0.00025f);
    EXPECT_LE(std::fabs(s.gate_weave.angle), 0.0005f);
  }
  State no_zoom;
  no_zoom.gate_weave.enabled = true;
  no_zoom.gate_weave.auto_zoom = false;
  animator.animate(no_zoom);
  EXPECT_EQ(no_zoom.gate_weave.scale, 1.f);
}

TEST(StateAnimator, WithEverythingOffOnlyTheGateCurvesMove) {
  const auto ref = curve_reference(kSeed, 0.f, 1.f, 1);
  const State defaults;
  for (const bool head_on : {false, true}) {
    SCOPED_TRACE(head_on ? "colour head on" : "colour head off");
    curve_engine().seed(kSeed);
    StateAnimator animator;
    for (int frame = 0; frame < 2; ++frame) {
      State s = still_state();
      s.print_options.color_head.enabled = head_on;
      set_page_values(s);
      animator.animate(s);
      EXPECT_EQ(s.gate_weave.translate_x, 0.f);
      EXPECT_EQ(s.gate_weave.translate_y, 0.f);
      EXPECT_EQ(s.gate_weave.angle, 0.f);
      EXPECT_EQ(s.gate_weave.scale, 1.f);
      EXPECT_EQ(s.print_options.exposure, defaults.print_options.exposure);
      EXPECT_EQ(s.print_options.tonal_contrast.value, defaults.print_options.tonal_contrast.value);
      // The colour head keeps the page's values while on (the offsets are 0), else the defaults.
      EXPECT_EQ(s.print_options.color_head.yellow.value, head_on ? 10.f : 0.f);
      EXPECT_EQ(s.print_options.color_head.preserve_density, head_on);
      EXPECT_EQ(factors(s), std::vector<float>(factors(s).size(), 0.3f));
    }
    // Each curve that moved drew its 24 keys at the first frame: gate x, y, angle, and the
    // colour head's three with the head on; exposure and contrast never.
    EXPECT_EQ(curve_engine().uniform(0.f, 1.f), ref.draws[head_on ? 144 : 72]);
  }
}

// The usual look: print and colour head on, film breath off. The page's values stay as they are.
TEST(StateAnimator, WithoutFilmBreathThePrintKeepsThePagesValues) {
  StateAnimator animator;
  for (int frame = 0; frame < 4; ++frame) {
    State s = still_state();
    s.print_options.enabled = true;
    s.print_options.color_head.enabled = true;
    set_page_values(s);
    s.print_options.color_head.magenta.value = -7.f;
    animator.animate(s);
    EXPECT_EQ(s.print_options.exposure, 2.f);
    EXPECT_EQ(s.print_options.tonal_contrast.value, 20.f);
    EXPECT_EQ(s.print_options.color_head.yellow.value, 10.f);
    EXPECT_EQ(s.print_options.color_head.magenta.value, -7.f);
    EXPECT_EQ(s.print_options.color_head.cyan.value, 0.f);
    EXPECT_TRUE(s.print_options.color_head.preserve_density);
  }
}

TEST(StateAnimator, FilmBreathAddsToThePrintOrStandsAlone) {
  const auto frames = [](bool print_on) {
    curve_engine().seed(kSeed);
    StateAnimator animator;
    std::vector<State> out;
    for (int frame = 0; frame < 6; ++frame) {
      State s = still_state();
      set_page_values(s);
      s.film_breath.enabled = true;
      s.print_options.enabled = print_on;
      animator.animate(s);
      out.push_back(s);
    }
    return out;
  };
  const auto added = frames(true);
  const auto alone = frames(false);
  bool moved = false;
  for (std::size_t i = 0; i < added.size(); ++i) {
    const auto& a = added[i].print_options;
    const auto& b = alone[i].print_options;
    EXPECT_NEAR(a.exposure - 2.f, b.exposure, 1e-6f);
    EXPECT_NEAR(a.tonal_contrast.value - 20.f, b.tonal_contrast.value, 1e-5f);
    EXPECT_LE(std::fabs(b.exposure), 0.02f);             // exposure 10 of 0..100 maps to 0.02
    EXPECT_LE(std::fabs(b.tonal_contrast.value), 0.4f);  // contrast 10 of 0..100 maps to 0.4
    // The colour head is off: its values are the wander alone.
    EXPECT_LE(std::fabs(b.color_head.yellow.value), 0.5f);
    EXPECT_EQ(a.color_head.yellow.value, b.color_head.yellow.value);
    moved |= b.exposure != 0.f && b.color_head.cyan.value != 0.f;
  }
  EXPECT_TRUE(moved);

  // With impact 0 the assigned targets are 0.
  StateAnimator animator;
  State s = still_state();
  s.film_breath.enabled = true;
  s.film_breath.impact.value = 0.f;
  set_page_values(s);
  animator.animate(s);
  EXPECT_EQ(s.print_options.exposure, 0.f);
  EXPECT_EQ(s.print_options.color_head.yellow.value, 0.f);
}

TEST(StateAnimator, HalfOpacityHalvesGateWeaveAndDamageJitterButNotFilmBreath) {
  const auto frames = [](float opacity) {
    curve_engine().seed(kSeed);
    StateAnimator animator;
    std::vector<State> out;
    for (int frame = 0; frame < 12; ++frame) {
      State s;
      s.output.opacity.value = opacity;
      s.film_breath.enabled = true;
      s.gate_weave.enabled = true;
      s.film_damage.enabled = true;
      s.film_damage.period = 4;
      s.film_damage.length = 3;
      animator.animate(s);
      out.push_back(s);
    }
    return out;
  };
  const auto full = frames(100.f);
  const auto half = frames(50.f);
  int compared = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(half[i].print_options.exposure, full[i].print_options.exposure);
    EXPECT_EQ(half[i].gate_weave.translate_x, full[i].gate_weave.translate_x * 0.5f);
    EXPECT_EQ(half[i].gate_weave.translate_y, full[i].gate_weave.translate_y * 0.5f);
    EXPECT_EQ(half[i].gate_weave.angle, full[i].gate_weave.angle * 0.5f);
    const auto f = factors(full[i]);
    const auto h = factors(half[i]);
    ASSERT_EQ(f.size(), h.size());
    for (std::size_t t = 0; t < f.size(); ++t) {
      EXPECT_GE(f[t], 0.01f);
      EXPECT_LE(f[t], 1.f);
      // The curves start every cycle at 1.
      if (i % 12 == 0) {
        EXPECT_EQ(f[t], 1.f);
        EXPECT_EQ(h[t], 0.5f);
      }
      if (f[t] < 1.f) {
        EXPECT_FLOAT_EQ(h[t], std::max(f[t] * 0.5f, 0.01f));
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
  EXPECT_NEAR(half[0].gate_weave.scale, 1.f / (0.5f * 0.0158114f + 1.f), 1e-6f);
}

TEST(StateAnimator, DamageFactorsAreOneWithoutJitterAndKeptWhenFrozen) {
  const auto ref = curve_reference(kSeed, 0.f, 1.f, 1);
  struct Case {
    const char* what;
    int period;
    bool amount_jitter;
    bool freeze;
    float factor;
    bool damage_draws;
  };
  for (const Case& c : {Case{"period 1", 1, true, false, 1.f, false}, Case{"no jitter", 4, false, false, 1.f, false},
                        Case{"frozen", 4, true, true, 0.3f, false}}) {
    SCOPED_TRACE(c.what);
    curve_engine().seed(kSeed);
    StateAnimator animator;
    for (int frame = 0; frame < 3; ++frame) {
      State s = still_state();
      set_page_values(s);
      s.film_damage.enabled = true;
      s.film_damage.period = c.period;
      s.film_damage.amount_jitter = c.amount_jitter;
      s.film_damage.freeze = c.freeze;
      animator.animate(s);
      EXPECT_EQ(factors(s), std::vector<float>(factors(s).size(), c.factor));
    }
    // Only the three gate curves drew keys: no damage curve advanced.
    EXPECT_EQ(curve_engine().uniform(0.f, 1.f), ref.draws[72]);
  }
}

// A damage type of the given id, enabled or not.
states::PatchState damage_type(const char* id, bool enabled) {
  states::PatchState type;
  type.id = id;
  type.name = id;
  type.enabled = enabled;
  return type;
}

// One type at the first frame makes one damage curve; three types later share it in turn, each
// taking the curve's next frame, whether the type is enabled or not.
TEST(StateAnimator, MoreDamageTypesThanAtTheFirstFrameShareTheCurvesInTurn) {
  constexpr unsigned seed = 8;
  const auto ref = curve_reference(seed, 0.f, 1.f, 1);
  // After the 72 keys of the three gate curves: the damage curve's keys at frames 4 and 8 of
  // its cycle (period 4, length 2, no random step), drawn in [-0.5, 1.3); it starts at 1.
  const float k4 = -0.5f + ref.draws[72] * 1.8f;
  const float k8 = -0.5f + ref.draws[73] * 1.8f;
  ASSERT_LT(k4, 0.5f) << "a seed whose factors fall below 1";
  const auto frame = [](StateAnimator& animator, std::vector<states::PatchState> types) {
    State s = still_state();
    s.film_damage.enabled = true;
    s.film_damage.period = 4;
    s.film_damage.length = 2;
    s.film_damage.period_jitter = false;
    s.film_damage.damage_types = std::move(types);
    animator.animate(s);
    return factors(s);
  };
  curve_engine().seed(seed);
  StateAnimator animator;
  EXPECT_EQ(frame(animator, {damage_type("dust", true)}), std::vector<float>{1.f});
  const std::vector<states::PatchState> three = {damage_type("dust", true), damage_type("hairs", false),
                                                 damage_type("scratches", true)};
  const std::vector<float> second = frame(animator, three);
  const std::vector<float> third = frame(animator, three);
  const std::vector<float> want_second = {1.f + (k4 - 1.f) / 4.f, 1.f + (k4 - 1.f) / 2.f, 1.f + (k4 - 1.f) * 3.f / 4.f};
  const std::vector<float> want_third = {k4, k4 + (k8 - k4) / 4.f, std::max(k4 + (k8 - k4) / 2.f, 0.01f)};
  ASSERT_EQ(second.size(), 3u);
  ASSERT_EQ(third.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(second[i], want_second[i], 1e-5f) << "second frame, type " << i;
    EXPECT_NEAR(third[i], want_third[i], 1e-5f) << "third frame, type " << i;
  }
  EXPECT_EQ(third[2], 0.01f) << "below 0.01 the factor stops at 0.01";
}

}  // namespace
}  // namespace lumidrex
