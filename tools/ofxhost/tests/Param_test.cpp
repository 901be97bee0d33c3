/*
 * Checks how a host parameter finds its value at a time, with and without keys. Both tests take
 * parameters from a sample instance, so each type behaves as the effect described it.
 */
#include "lumidrex/ofxhost/Param.h"

#include <gtest/gtest.h>

#include "GainFixture.h"

namespace lumidrex::ofxhost::test {
namespace {

class HostParam : public GainFixture {};

TEST_F(HostParam, KeysInterpolateByType) {
  auto& instance = make();
  struct Case {
    const char* param;
    ParamValue at0, at10;
    double time;
    ParamValue expected;
  };
  // Keys sit at 0 and 10, so time 2.5 is a quarter of the way: 1 + 0.25 * (3 - 1) = 1.5.
  for (const auto& c : {
           Case{"gain", number(1), number(3), 2.5, number(1.5)},                    // linear
           Case{"centre", point(0, 1), point(1, -1), 7.5, point(0.75, -0.5)},      // linear per axis
           Case{"channels", number(0), number(1), 9.9, number(0)},                 // holds the key before
           Case{"invert", flag(false), flag(true), 10, flag(true)},                // key at the time
           Case{"note", text("a"), text("b"), -3, text("a")},                      // before the first key
           Case{"gain", number(1), number(3), 12, number(3)},                      // after the last key
       }) {
    Param& p = instance.param(c.param);
    // The rows share one instance and "gain" appears twice, so keys from an earlier row must go
    // first.
    p.delete_all_keys(0);
    p.set_key(0, c.at0);
    p.set_key(10, c.at10);
    EXPECT_EQ(p.value_at(c.time), c.expected) << c.param << " at " << c.time;
  }
}

TEST_F(HostParam, ValuesWithoutKeysAreStaticAndDeletingKeysKeepsTheCurrentValue) {
  auto& instance = make();
  Param& gain = instance.param("gain");
  EXPECT_EQ(gain.value_at(0), number(1));  // the declared default
  instance.set("gain", number(2));
  EXPECT_EQ(instance.value_at("gain", 50), number(2));

  instance.set_key("gain", 0, number(0));
  instance.set_key("gain", 10, number(10));
  EXPECT_EQ(gain.props().get_int(kOfxParamPropIsAnimating), 1);
  // At time 4 the keys alone would give 4, so a 7 there can only come from the new key.
  instance.set_time(4);
  instance.set("gain", number(7));  // with keys: a key at the current time
  EXPECT_EQ(gain.key_times(), (std::vector<double>{0, 4, 10}));
  // The argument picks the time whose value stays: 7 from time 4, not 10 from the last key.
  EXPECT_TRUE(gain.delete_all_keys(4));
  EXPECT_EQ(gain.value_at(99), number(7));
  EXPECT_EQ(gain.props().get_int(kOfxParamPropIsAnimating), 0);
}

}  // namespace
}  // namespace lumidrex::ofxhost::test
