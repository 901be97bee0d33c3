/*
 * Checks the host's property sets from the side an effect sees, through the C property suite, and
 * from the host's own C++ calls. The first test pins which status each kind of misuse returns, the
 * second how one property can follow another.
 */
#include "lumidrex/ofxhost/PropertySet.h"

#include <gtest/gtest.h>

#include "lumidrex/ofx/api/Api.h"
#include "lumidrex/ofxhost/Host.h"

namespace lumidrex::ofxhost::test {
namespace {

const OfxPropertySuiteV1& suite() {
  return *static_cast<const OfxPropertySuiteV1*>(fetch_suite(nullptr, kOfxPropertySuite, 1));
}

TEST(HostPropertySet, OnlyDeclaredPropertiesWithTheirOwnAccessor) {
  PropertySet set("test");
  // The second argument is the dimension: 1 fixes "count" at a single value, while 0 lets "list"
  // grow.
  set.add_int("count", 1, {3});
  set.add_string("list", 0, {});
  const auto h = set.handle();

  int i = 0;
  char* s = nullptr;
  double d = 0;
  EXPECT_EQ(suite().propGetInt(h, "count", 0, &i), kOfxStatOK);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(suite().propGetDouble(h, "count", 0, &d), kOfxStatErrValue);
  EXPECT_EQ(suite().propSetString(h, "count", 0, "3"), kOfxStatErrValue);
  EXPECT_EQ(suite().propSetInt(h, "missing", 0, 1), kOfxStatErrUnknown);
  EXPECT_EQ(suite().propGetInt(h, "count", 1, &i), kOfxStatErrBadIndex);
  EXPECT_EQ(suite().propSetInt(h, "count", 1, 1), kOfxStatErrBadIndex);  // fixed dimension 1

  EXPECT_EQ(suite().propSetString(h, "list", 0, "a"), kOfxStatOK);
  EXPECT_EQ(suite().propSetString(h, "list", 1, "b"), kOfxStatOK);  // appends
  // The list holds two values, so only index 2 could append; index 3 would leave a gap.
  EXPECT_EQ(suite().propSetString(h, "list", 3, "d"), kOfxStatErrBadIndex);
  int n = 0;
  EXPECT_EQ(suite().propGetDimension(h, "list", &n), kOfxStatOK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(suite().propGetString(h, "list", 1, &s), kOfxStatOK);
  EXPECT_STREQ(s, "b");
  EXPECT_EQ(suite().propReset(h, "list"), kOfxStatOK);
  EXPECT_EQ(set.dimension("list"), 0);

  PropertySet* gone = new PropertySet("gone");
  const auto stale = gone->handle();
  delete gone;
  // "count" was not declared on this set either, so the bad handle status shows that the handle is
  // checked before the name.
  EXPECT_EQ(suite().propGetInt(stale, "count", 0, &i), kOfxStatErrBadHandle);
}

TEST(HostPropertySet, FollowersTakeTheLeadersValueUntilSetThemselves) {
  PropertySet set("labels");
  set.add_string(kOfxPropLabel, 1, {"name"});
  set.add_string(kOfxPropShortLabel, 1, {"name"});
  set.add_string(kOfxPropLongLabel, 1, {"name"});
  set.follow(kOfxPropShortLabel, kOfxPropLabel);
  set.follow(kOfxPropLongLabel, kOfxPropLabel);

  // The long label is set before its leader on purpose: the later write to the leader must not
  // replace it.
  set.set_string(kOfxPropLongLabel, "Long");
  set.set_string(kOfxPropLabel, "Centre");
  EXPECT_EQ(set.get_string(kOfxPropShortLabel), "Centre");
  EXPECT_EQ(set.get_string(kOfxPropLongLabel), "Long");
}

}  // namespace
}  // namespace lumidrex::ofxhost::test
