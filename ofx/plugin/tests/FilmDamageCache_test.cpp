// The film damage page and the process-wide patch cache: a user's untick of Enabled empties it
// through the cache's own clear; other ways of switching the tool off leave it.
#include "ReportFixture.h"

namespace lumidrex::ofx::test {
namespace {

class FilmDamageCache : public ReportFixture {
 protected:
  // The State after the reporter put one patch texture into the cache.
  json filled(Instance& instance) {
    reports();
    EXPECT_EQ(instance.changed("reportFillPatches", ChangeReason::user_edited), kOfxStatOK);
    return changed_state("reportFillPatches");
  }
};

TEST_F(FilmDamageCache, UntickingEnabledEmptiesThePatchCache) {
  StoredValues stored;
  stored["filmDamageEnabled"].value = flag(true);
  auto& instance = make(stored);
  ASSERT_GE(filled(instance)["patch_cache"].get<int>(), 1);

  ASSERT_EQ(instance.user_edit("filmDamageEnabled", flag(false)), kOfxStatOK);
  json s = changed_state("filmDamageEnabled");
  EXPECT_EQ(s["film_damage"]["enabled"], false);
  EXPECT_EQ(s["patch_cache"], 0);

  // Ticking it again needs nothing more.
  ASSERT_GE(filled(instance)["patch_cache"].get<int>(), 1);
  ASSERT_EQ(instance.user_edit("filmDamageEnabled", flag(true)), kOfxStatOK);
  s = changed_state("filmDamageEnabled");
  EXPECT_EQ(s["film_damage"]["enabled"], true);
  EXPECT_GE(s["patch_cache"].get<int>(), 1);
}

TEST_F(FilmDamageCache, OtherWaysOffKeepThePatchCache) {
  StoredValues stored;
  stored["filmDamageEnabled"].value = flag(true);
  auto& instance = make(stored);
  const int count = filled(instance)["patch_cache"].get<int>();
  ASSERT_GE(count, 1);

  // An untick by the plug-in or the host.
  instance.set("filmDamageEnabled", flag(false));
  ASSERT_EQ(instance.changed("filmDamageEnabled", ChangeReason::plugin_edited), kOfxStatOK);
  EXPECT_EQ(changed_state("filmDamageEnabled")["patch_cache"], count);

  // "Disable All Tools" switches damage and amount jitter off and leaves the cache.
  instance.set("filmDamageEnabled", flag(true));
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  const json s = changed_state("allDisableButton");
  EXPECT_EQ(s["film_damage"]["enabled"], false);
  EXPECT_EQ(s["film_damage"]["amount_jitter"], false);
  EXPECT_EQ(s["patch_cache"], count);
  EXPECT_EQ(instance.value("filmDamageEnabled"), flag(false));
}

}  // namespace
}  // namespace lumidrex::ofx::test
