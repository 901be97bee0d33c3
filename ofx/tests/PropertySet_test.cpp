/*
 * Tests the property wrapper on top of the fake property suite, and the function that turns a
 * status code into an exception. Values go through the wrapper into the fake and back, and some
 * checks look at the fake's call log or seed its map. Failures are provoked with a strict set, a
 * wrong type or a bad index.
 */
#include "lumidrex/ofx/support/PropertySet.h"

#include <gtest/gtest.h>

#include <new>

#include "FakeSuites.h"
#include "lumidrex/ofx/support/Exceptions.h"

namespace lumidrex::ofx::test {
namespace {

// The host base comes first so that the suites are in place before props is built; fake must in
// turn stay above props, which takes its handle.
class PropertySetTest : public FakeHostInstalled, public ::testing::Test {
 protected:
  FakePropertySet fake;
  OFX::PropertySet props{handle_of(fake)};
};

TEST_F(PropertySetTest, ValuesOfEveryTypeRoundTripThroughTheSuite) {
  int target = 0;
  props.propSetInt("i", 7);
  props.propSetDouble("d", 0.10000000149011612);
  props.propSetString("s", "Lumidrex");
  props.propSetPointer("p", &target);
  props.propSetIntN("in", {7, 4, 1, 614});
  props.propSetDoubleN("dn", {-1.0, 1.0});
  props.propSetStringN("sn", {"a", "b"});

  EXPECT_EQ(props.propGetInt("i"), 7);
  // Compared exactly, since a double must pass through unchanged and not be narrowed to float on
  // the way.
  EXPECT_EQ(props.propGetDouble("d"), 0.10000000149011612);
  EXPECT_EQ(props.propGetString("s"), "Lumidrex");
  EXPECT_EQ(props.propGetPointer("p"), &target);
  EXPECT_EQ(props.propGetIntN("in"), (std::vector<int>{7, 4, 1, 614}));
  EXPECT_EQ(props.propGetDoubleN("dn"), (std::vector<double>{-1.0, 1.0}));
  EXPECT_EQ(props.propGetStringN("sn"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(props.propGetDimension("in"), 4);
}

// An append asks for the dimension and writes at that index. The log proves it: the first write
// goes to index 0 of a name not yet present, the second to index 1.
TEST_F(PropertySetTest, AppendWritesAtTheCurrentDimension) {
  props.propAppendString("contexts", "OfxImageEffectContextFilter");
  props.propAppendString("contexts", "OfxImageEffectContextGeneral");
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"set contexts 0", "set contexts 1"}));
  EXPECT_EQ(props.propGetStringN("contexts"),
            (std::vector<std::string>{"OfxImageEffectContextFilter", "OfxImageEffectContextGeneral"}));
  props.propReset("contexts");
  EXPECT_EQ(props.propGetDimension("contexts"), 0);
}

TEST_F(PropertySetTest, FailuresRaiseByKindUnlessAskedNotTo) {
  fake.strict = true;
  EXPECT_THROW(props.propSetInt("unknown", 1), OFX::Exception::PropertyUnknownToHost);
  // The last argument turns raising off, and the one before it is the index. A failed read then
  // yields 0, an empty string or null.
  EXPECT_NO_THROW(props.propSetInt("unknown", 1, 0, false));
  EXPECT_EQ(props.propGetInt("unknown", 0, false), 0);
  EXPECT_EQ(props.propGetString("unknown", 0, false), "");
  EXPECT_EQ(props.propGetPointer("unknown", 0, false), nullptr);

  // Seeded directly, so the name is known to the strict set and the read fails on its type alone.
  fake.values["text"] = std::vector<std::string>{"x"};
  try {
    props.propGetInt("text");
    FAIL() << "a string read as an int must fail";
  } catch (const OFX::Exception::Suite& e) {
    EXPECT_EQ(e.status(), kOfxStatErrValue);
    EXPECT_STREQ(e.what(), "kOfxStatErrValue");
  }
  // The list holds one value, so index 3 is out of range and raises a suite exception.
  EXPECT_THROW(props.propGetString("text", 3), OFX::Exception::Suite);
}

TEST(SuiteStatus, RaisesTheStatusByName) {
  struct Case {
    OfxStatus status;
    const char* text;
  };
  for (const auto& c : {Case{kOfxStatErrUnsupported, "kOfxStatErrUnsupported"},
                        Case{kOfxStatErrValue, "kOfxStatErrValue"}, Case{kOfxStatFailed, "kOfxStatFailed"},
                        Case{kOfxStatErrImageFormat, "kOfxStatErrImageFormat"},
                        Case{kOfxStatGPURenderFailed, "kOfxStatGPURenderFailed"}}) {
    try {
      OFX::throwSuiteStatusException(c.status);
      // Records the failure and lets the loop go on to the remaining codes, where FAIL would end
      // the test.
      ADD_FAILURE() << c.text << " did not raise";
    } catch (const OFX::Exception::Suite& e) {
      EXPECT_STREQ(e.what(), c.text);
      EXPECT_EQ(e.status(), c.status);
    }
  }
  // These four are answers and not errors, so they must pass without raising.
  for (OfxStatus quiet : {kOfxStatOK, kOfxStatReplyYes, kOfxStatReplyNo, kOfxStatReplyDefault})
    EXPECT_NO_THROW(OFX::throwSuiteStatusException(quiet));
  // Running out of memory maps to the standard exception and not to a suite exception, so a
  // handler for Suite alone won't catch it.
  EXPECT_THROW(OFX::throwSuiteStatusException(kOfxStatErrMemory), std::bad_alloc);
}

}  // namespace
}  // namespace lumidrex::ofx::test
