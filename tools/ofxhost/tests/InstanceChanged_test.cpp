/*
 * Checks how the host tells an effect about parameter changes, by comparing the log lines the
 * sample effect posts with an expected list. Each test creates an instance, edits it through the
 * host, and reads back the lines, where the number after "begin", "changed name" and "end" is the
 * reason: 0 for a user edit, 1 for a plugin edit, 2 for a time change. A test that needs other
 * host options calls start() again before make(), because SetUp() has already built a host with
 * the defaults.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GainFixture.h"

namespace lumidrex::ofxhost::test {
namespace {

using Texts = std::vector<std::string>;

class InstanceChanged : public GainFixture {
 protected:
  // The effect's log lines after creation.
  Texts changes() {
    // Call make() first: the creation line must be there, since erasing begin() of an empty vector
    // is undefined.
    auto all = logs();
    all.erase(all.begin());  // "created ..."
    return all;
  }
};

TEST_F(InstanceChanged, EachReasonIsWrappedInBeginAndEnd) {
  auto& instance = make();
  instance.set_key("gain", 0, number(1));
  instance.set_key("gain", 10, number(3));
  instance.set("invert", flag(true));
  EXPECT_EQ(instance.changed("invert", ChangeReason::user_edited), kOfxStatOK);
  // Only "gain" has keys, so moving the time to 5 reports "gain" and leaves the unanimated
  // parameters out.
  EXPECT_EQ(instance.time_changed(5), kOfxStatOK);
  EXPECT_EQ(instance.changed("invert", ChangeReason::plugin_edited, 7), kOfxStatOK);
  EXPECT_EQ(changes(), (Texts{"begin 0", "changed invert 0 0", "end 0",  //
                              "begin 2", "changed gain 2 5", "end 2",    //
                              "begin 1", "changed invert 1 7", "end 1"}));

  std::vector<std::string> sequence;
  // Loading, describing and creating come before the changes, so they are dropped to let the first
  // begin land at index 0. Each change then takes three entries, which puts the time change of
  // "gain" at index 4.
  for (const auto& a : host_->actions())
    if (a.action != kOfxActionCreateInstance && a.action.find("Describe") == std::string::npos &&
        a.action != kOfxActionLoad)
      sequence.push_back(a.action + " " + a.detail);
  EXPECT_EQ(sequence[0], "OfxActionBeginInstanceChanged OfxChangeUserEdited");
  EXPECT_EQ(sequence[1], "OfxActionInstanceChanged invert OfxChangeUserEdited");
  EXPECT_EQ(sequence[2], "OfxActionEndInstanceChanged OfxChangeUserEdited");
  EXPECT_EQ(sequence[4], "OfxActionInstanceChanged gain OfxChangeTime");
}

// The effect answers a user edit of "gain" by setting "mirror". Deferred, that write gets its own
// begin and end after "end 0".
TEST_F(InstanceChanged, PluginEditsFollowAsTheirOwnChangeWhenDeferred) {
  auto& instance = make();
  EXPECT_EQ(instance.user_edit("gain", number(2)), kOfxStatOK);
  EXPECT_EQ(instance.value("mirror"), number(2));
  EXPECT_EQ(changes(), (Texts{"begin 0", "changed gain 0 0", "end 0",  //
                              "begin 1", "changed mirror 1 0", "end 1"}));
}

// Here the report for "mirror" arrives while the effect is still handling "gain", so "end 1" comes
// before "end 0".
TEST_F(InstanceChanged, PluginEditsReenterThePluginWhenNested) {
  HostOptions options;
  options.plugin_edits = PluginEdits::nested;
  start(options);
  auto& instance = make();
  EXPECT_EQ(instance.user_edit("gain", number(2)), kOfxStatOK);
  EXPECT_EQ(changes(), (Texts{"begin 0", "changed gain 0 0",                      //
                              "begin 1", "changed mirror 1 0", "end 1", "end 0"}));
}

TEST_F(InstanceChanged, PluginEditsCanBeLeftUnreported) {
  HostOptions options;
  options.plugin_edits = PluginEdits::ignore;
  start(options);
  auto& instance = make();
  EXPECT_EQ(instance.user_edit("gain", number(2)), kOfxStatOK);
  // The write itself still happens; only its report is left out.
  EXPECT_EQ(instance.value("mirror"), number(2));
  EXPECT_EQ(changes(), (Texts{"begin 0", "changed gain 0 0", "end 0"}));
}

TEST_F(InstanceChanged, StoredValuesAreInPlaceWhenTheInstanceIsCreated) {
  StoredValues stored;
  stored["note"].value = text("restored");
  stored["gain"].keys = {{0, number(1)}, {10, number(3)}};
  auto& instance = make(stored);
  EXPECT_EQ(logs().front(), "created gain=1 note=restored");

  instance.set_input(HostImage(2, 2, 0.5f));
  RenderRequest request;
  request.time = 10;  // the host's current time stays 0
  ASSERT_EQ(instance.render(request).status, kOfxStatOK);
  const auto lines = logs();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "render gain_at_time=3 gain_now=1"), lines.end());
}

TEST_F(InstanceChanged, OptionsFlagsAndKeysChangedAfterDescribe) {
  auto& instance = make();
  instance.set_key("gain", 0, number(1));
  instance.set_key("gain", 10, number(3));
  // The effect sets the secret flag of "note" to the opposite of "invert", so true turns the
  // described 1 into 0.
  EXPECT_EQ(instance.user_edit("invert", flag(true)), kOfxStatOK);
  EXPECT_EQ(instance.param("note").props().get_int(kOfxParamPropSecret), 0);

  EXPECT_EQ(instance.changed("reset", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_TRUE(instance.param("gain").key_times().empty());
  EXPECT_EQ(instance.param("channels").props().get_strings(kOfxParamPropChoiceOption),
            (std::vector<std::string>{"Running", "Time", "Options"}));
  EXPECT_EQ(instance.param("mirror").props().get_int(kOfxParamPropEnabled), 0);
  // The descriptor keeps what was described.
  EXPECT_EQ(plugin_->context_descriptor(kOfxImageEffectContextFilter)
                ->params()
                .find("channels")
                ->props()
                .get_strings(kOfxParamPropChoiceOption),
            (std::vector<std::string>{"All", "Red"}));
}

}  // namespace
}  // namespace lumidrex::ofxhost::test
