/*
 * Builds an effect instance on a fake effect and checks its context, a missing clip and a message
 * the host can't show.
 */
#include "lumidrex/ofx/support/ImageEffect.h"

#include <gtest/gtest.h>

#include "FakeSuites.h"

namespace lumidrex::ofx::test {
namespace {

struct Effect : OFX::ImageEffect {
  using ImageEffect::ImageEffect;
  void render(const OFX::RenderArguments&) override {}
};

TEST(SupportImageEffect, AnInstanceReadsItsContextAndFindsNoMissingClip) {
  install_fake_host();
  FakeEffect fake;
  // The context is seeded because the fake answers a read of an absent name with
  // kOfxStatErrUnknown.
  fake.props.values[kOfxImageEffectPropContext] = std::vector<std::string>{kOfxImageEffectContextGeneral};
  Effect effect(handle_of(fake));
  EXPECT_EQ(effect.getContext(), OFX::eContextGeneral);
  EXPECT_EQ(effect.fetchClip(kOfxImageEffectOutputClipName), nullptr);
  EXPECT_EQ(effect.sendMessage(OFX::eMessageError, "id", "text"), OFX::eMessageReplyFailed);  // no message suite
}

}  // namespace
}  // namespace lumidrex::ofx::test
