/*
 * Checks which fields decide whether two Overscan records are equal, and that copying also carries
 * fields that equality ignores. A table applies one change at a time to a fresh record and
 * compares it with an untouched reference. The copy test then reads the ignored fields directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "lumidrex/state/Overscan.h"

namespace lumidrex::states {
namespace {

// Switches and scale bounds do not count, and two numbers have a tolerance. For exposure it lies
// between 0.0005 and 0.002, for the scale value between 0.000005 and 0.0001.
TEST(Overscan, Equality) {
  const struct {
    const char* change;
    std::function<void(Overscan&)> apply;
    bool equal;
  } table[] = {
      {"nothing", [](Overscan&) {}, true},
      {"enabled", [](Overscan& o) { o.enabled = true; }, true},
      {"include", [](Overscan& o) { o.include = false; }, true},
      {"scale bounds", [](Overscan& o) { o.scale.max = 50; o.scale.out_max = 9; }, true},
      {"exposure +0.0005", [](Overscan& o) { o.exposure += 0.0005f; }, true},
      {"exposure +0.002", [](Overscan& o) { o.exposure += 0.002f; }, false},
      {"scale +0.000005", [](Overscan& o) { o.scale.value += 0.000005f; }, true},
      {"scale +0.0001", [](Overscan& o) { o.scale.value += 0.0001f; }, false},
      {"gate_defocus", [](Overscan& o) { o.gate_defocus.value = 1; }, false},
      {"lens_zoom", [](Overscan& o) { o.lens_zoom.value = 99; }, false},
      {"offset_x", [](Overscan& o) { o.offset_x.value = 1; }, false},
      {"offset_y", [](Overscan& o) { o.offset_y.value = -1; }, false},
      {"id", [](Overscan& o) { o.id = "film_gates_super_8mm_133"; }, false},
      {"gate_shape_id", [](Overscan& o) { o.gate_shape_id = "film_gate_empty"; }, false},
      {"static_gate", [](Overscan& o) { o.static_gate = false; }, false},
      {"perforation_mode", [](Overscan& o) { o.perforation_mode = 2; }, false},
      {"film_orientation", [](Overscan& o) { o.film_orientation = 1; }, false},
      {"flip", [](Overscan& o) { o.flip = true; }, false},
  };
  const Overscan reference;
  for (const auto& row : table) {
    SCOPED_TRACE(row.change);
    // Built anew for each row, so changes do not add up.
    Overscan changed;
    row.apply(changed);
    EXPECT_EQ(changed == reference, row.equal);
    // Repeats the comparison with the sides swapped, since equality has to be symmetric.
    EXPECT_EQ(reference == changed, row.equal);
    EXPECT_TRUE(changed == changed);
  }
}

TEST(Overscan, CopyAndSelfAssignment) {
  Overscan source;
  source.enabled = true;
  source.include = false;
  source.id = "film_gates_ultra_16mm_185";
  source.lens_zoom.value = 60;
  source.film_orientation = 1;
  source.exposure = 1.5f;

  Overscan target;
  target = source;
  EXPECT_TRUE(target == source);
  // Equality ignores enabled and include, so the comparison above would pass even if the
  // assignment had dropped them.
  EXPECT_TRUE(target.enabled);
  EXPECT_FALSE(target.include);
  const Overscan copy(source);
  EXPECT_TRUE(copy == source);
  EXPECT_FALSE(copy.include);

  auto& self = target;
  target = self;
  EXPECT_EQ(target.id, "film_gates_ultra_16mm_185");
  EXPECT_FLOAT_EQ(target.lens_zoom.value, 60);
}

}  // namespace
}  // namespace lumidrex::states
