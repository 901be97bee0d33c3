// "Disable All Tools" through the test host: every preset page switches its tool off in its
// parameters and in the rendered State, and only a user's press does it.
#include <gtest/gtest.h>

#include "PageFixture.h"

namespace lumidrex::ofx::test {
namespace {

const Texts enabled_params = {"grainEnabled",      "halationEnabled",  "bloomCorrectionEnabled",
                              "filmBreathEnabled", "gateWeaveEnabled", "filmDamageEnabled"};

Texts switched_on(const State& s) {
  Texts on;
  if (s.grain_options.enabled) on.push_back("grain");
  if (s.halation_options.enabled) on.push_back("halation");
  if (s.bloom_options.enabled) on.push_back("bloom");
  if (s.film_breath.enabled) on.push_back("film_breath");
  if (s.gate_weave.enabled) on.push_back("gate_weave");
  if (s.film_damage.enabled) on.push_back("film_damage");
  if (s.film_damage.amount_jitter) on.push_back("amount_jitter");
  return on;
}

using DisableAllTools = PageFixture;

TEST_F(DisableAllTools, SwitchesEveryToolOffWhenTheUserPressesIt) {
  auto& instance = make();
  for (const auto& name : enabled_params) ASSERT_EQ(instance.user_edit(name, flag(true)), kOfxStatOK) << name;
  const Texts all = {"grain", "halation", "bloom", "film_breath", "gate_weave", "film_damage", "amount_jitter"};
  EXPECT_EQ(switched_on(rendered(instance)), all);

  for (const auto reason : {ChangeReason::plugin_edited, ChangeReason::time})
    ASSERT_EQ(instance.changed("allDisableButton", reason), kOfxStatOK);
  EXPECT_EQ(switched_on(rendered(instance)), all);

  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  for (const auto& name : enabled_params) EXPECT_EQ(instance.value(name), flag(false)) << name;
  EXPECT_EQ(instance.value("filmDamageAmountJitter"), flag(false));
  const State state = rendered(instance, 2);
  EXPECT_EQ(switched_on(state), Texts{});
  // The build flags stay as the tool mask set them.
  for (const bool include : {state.grain_options.include, state.halation_options.include,
                             state.bloom_options.include, state.film_breath.include, state.gate_weave.include,
                             state.film_damage.include})
    EXPECT_TRUE(include);
}

}  // namespace
}  // namespace lumidrex::ofx::test
