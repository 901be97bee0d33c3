/*
 * Applies one frame of film breath, gate weave and damage variation to a State in place. Each call
 * first brings eight fixed curves and the damage curves up to the current settings, then takes
 * their next samples, scales them by the effect strengths and writes them into the print, weave
 * and damage settings. Offsets are added to the print's values, so calling it twice on one State
 * accumulates them. The curves persist between calls, and the mutex lets one call at a time
 * advance them.
 */
#include "lumidrex/film/animation/StateAnimator.h"

#include <algorithm>
#include <cmath>

namespace lumidrex {
namespace {

// Range, start value and timing of the damage curves.
constexpr float kDamageMin = -0.5f;
// The range is wider than the [0.01, 1] clamp in animate, so at full strength about 28% of the
// keys fall below it and 17% above, which holds the amount at its limits for a while.
constexpr float kDamageMax = 1.3f;
constexpr float kDamageStart = 1.f;

}  // namespace

StateAnimator::StateAnimator() = default;
StateAnimator::~StateAnimator() = default;

void StateAnimator::animate(State& state) {
  std::lock_guard lock(mutex_);
  auto& print = state.print_options;
  auto& breath = state.film_breath;
  auto& weave = state.gate_weave;
  auto& damage = state.film_damage;

  // Curves: [-A, A] with A the mapped amplitude, start 0, no random step.
  const struct {
    const RangeValue& amplitude;
    int period;
    int length;
  } specs[8] = {
      {breath.exposure.impact, breath.period, breath.length},
      {breath.contrast.impact, breath.period, breath.length},
      {breath.color.impact, breath.period, breath.length},
      {breath.color.impact, breath.period, breath.length},
      {breath.color.impact, breath.period, breath.length},
      {weave.translate_curve_x.impact, weave.period, weave.length},
      {weave.translate_curve_y.impact, weave.period, weave.length},
      {weave.rotate.impact, weave.period, weave.length},
  };
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    // The three colour curves share an amplitude but are separate objects, so yellow, magenta and
    // cyan drift independently.
    const float a = remap_parameter(specs[i].amplitude);
    if (curves_[i])
      curves_[i]->update(-a, a, specs[i].period, specs[i].length);
    else
      curves_[i] = std::make_unique<RandomTimeCurve>(-a, a, 0.f, specs[i].period, specs[i].length, false);
  }

  // A copy, since set_damage_type changes the damage settings while the loop below runs over it.
  const std::vector<states::PatchState> types = damage.damage_types_locked();
  if (damage_curves_.empty()) {
    // The count is fixed on the first call. At least one curve is made, so the index below is
    // valid when types appear later.
    const std::size_t count = std::max<std::size_t>(types.size(), 1);
    for (std::size_t i = 0; i < count; ++i)
      damage_curves_.push_back(std::make_unique<RandomTimeCurve>(kDamageMin, kDamageMax, kDamageStart, damage.period,
                                                                 damage.length, damage.period_jitter));
  } else {
    for (auto& curve : damage_curves_)
      curve->update(kDamageMin, kDamageMax, damage.period, damage.length, damage.period_jitter);
  }

  const float opacity = remap_parameter(state.output.opacity);
  const float breath_strength = breath.enabled ? remap_parameter(breath.impact) : 0.f;
  const float weave_strength = weave.enabled ? remap_parameter(weave.impact) * opacity : 0.f;
  const float damage_strength = damage.enabled ? opacity : 0.f;
  // Advances the curve even at strength 0. An enabled print without breath thus keeps its values
  // while its curves move on.
  const auto next = [this](std::size_t curve, float strength) { return curves_[curve]->next() * strength; };

  // Film breath adds to the print's own values, or stands alone without the print.
  if (print.enabled) {
    print.exposure += next(0, breath_strength);
    print.tonal_contrast.value += next(1, breath_strength);
  } else if (breath.enabled) {
    print.exposure = next(0, breath_strength);
    print.tonal_contrast.value = next(1, breath_strength);
  } else {
    print.exposure = default_state_.print_options.exposure;
    print.tonal_contrast.value = default_state_.print_options.tonal_contrast.value;
  }
  auto& head = print.color_head;
  if (head.enabled) {
    head.yellow.value += next(2, breath_strength);
    head.magenta.value += next(3, breath_strength);
    head.cyan.value += next(4, breath_strength);
  } else if (breath.enabled) {
    head.yellow.value = next(2, breath_strength);
    head.magenta.value = next(3, breath_strength);
    head.cyan.value = next(4, breath_strength);
  } else {
    head = default_state_.print_options.color_head;
  }

  weave.translate_x = next(5, weave_strength);
  weave.translate_y = next(6, weave_strength);
  weave.angle = next(7, weave_strength);
  // The zoom follows the amplitudes, not this frame's offsets: constant while the settings are.
  const float d = std::sqrt(std::max(std::fabs(curves_[5]->max()), std::fabs(curves_[6]->max())));
  const float r = std::fabs(std::tan(std::fabs(curves_[7]->max())));
  // With strength 1, both translation amplitudes 0.01 and no rotation, d is sqrt(0.01) = 0.1 and
  // the scale is 1 / 1.1, about 0.909.
  weave.scale = weave.auto_zoom && weave.enabled ? 1.f / (weave_strength * std::max(d, r) + 1.f) : 1.f;
  if (!weave.enabled) {
    weave.translate_x = 0.f;
    weave.translate_y = 0.f;
    weave.angle = 0.f;
  }

  // Frozen damage keeps the amounts already in the state, and its curves do not advance.
  if (!damage.enabled || damage.freeze) return;
  std::size_t j = 0;
  for (states::PatchState entry : types) {
    if (damage.amount_jitter) {
      // A period below 2 gives the full amount without taking a sample.
      const float v = damage.period < 2 ? 1.f : damage_curves_[j]->next() * damage_strength;
      entry.type_params.amount_factor = std::clamp(v, 0.01f, 1.f);
    } else {
      entry.type_params.amount_factor = 1.f;
    }
    damage.set_damage_type(entry);
    // Curves are reused in turn when there are more types than curves: with two curves, the third
    // type takes a second sample from curve 0.
    if (++j == damage_curves_.size()) j = 0;
  }
}

}  // namespace lumidrex
