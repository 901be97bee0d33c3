/*
 * Checks that named accessors such as x and y reach the elements of the vector they belong to, and
 * that Armadillo arithmetic still works on these types.
 */
#include <gtest/gtest.h>

#include <utility>

#include "lumidrex/core/Vector.h"

namespace lumidrex::math {
namespace {

TEST(Vector, AccessorsActOnTheirOwnVector) {
  float3 v{1.f, 2.f, 3.f};
  EXPECT_EQ(v.z.get(), 3.f);
  v.y.set(5.f);
  EXPECT_EQ(v(1), 5.f);
  v.x.ref() += 1.f;
  EXPECT_EQ(v(0), 2.f);

  float2 a{1.f, 2.f};
  // An accessor still tied to its source after a copy would make b.x.set write into a.
  float2 b = a;
  b.x.set(9.f);
  EXPECT_EQ(a.x.get(), 1.f);
  EXPECT_EQ(b(0), 9.f);

  float4 moved_from{1.f, 2.f, 3.f, 4.f};
  float4 moved = std::move(moved_from);
  moved.w.set(7.f);
  EXPECT_EQ(moved(3), 7.f);

  float2 assigned;
  assigned = a;
  assigned.y.set(-1.f);
  EXPECT_EQ(a.y.get(), 2.f);
  EXPECT_EQ(assigned.y.get(), -1.f);
}

TEST(Vector, ArithmeticOfTheUnderlyingColumn) {
  const float3 a{1.f, 2.f, 3.f};
  const float3 b{4.f, 5.f, 6.f};
  float3 sum = a + b;
  EXPECT_EQ(sum.y.get(), 7.f);
  // 1 * 4 + 2 * 5 + 3 * 6 = 32.
  EXPECT_FLOAT_EQ(arma::dot(a, b), 32.f);
  float4 zero;
  EXPECT_EQ(zero.w.get(), 0.f);
}

}  // namespace
}  // namespace lumidrex::math
