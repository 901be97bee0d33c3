/*
 * Tests how CommandEncoder turns a work size into a dispatch grid: a group size chosen from the
 * device limit, a global size rounded up to whole groups, and the number of groups. No device is
 * needed, because a stub encoder reports whatever limit a test gives it and ignores its arguments.
 * The stub also records the byte count reaching the raw setter, which shows what the scalar
 * setters forward.
 */
#include <gtest/gtest.h>

#include "lumidrex/gpu/CommandEncoder.h"

namespace lumidrex {
namespace {

// Only the work-group limit matters to the grid rule.
class LimitEncoder : public CommandEncoder {
 public:
  explicit LimitEncoder(std::uint64_t limit) : limit_(limit) {}
  std::uint64_t get_max_work_group_size() const override { return limit_; }
  using CommandEncoder::set;
  void set(const StreamColorSpace&, std::uint32_t) override {}
  void set(const math::bool4&, std::uint32_t) override {}
  void set(const math::bool3&, std::uint32_t) override {}
  void set(const math::bool2&, std::uint32_t) override {}
  void set(const math::int4&, std::uint32_t) override {}
  void set(const math::int3&, std::uint32_t) override {}
  void set(const math::int2&, std::uint32_t) override {}
  void set(const math::uint4&, std::uint32_t) override {}
  void set(const math::uint3&, std::uint32_t) override {}
  void set(const math::uint2&, std::uint32_t) override {}
  void set(const math::float4x4&, std::uint32_t) override {}
  void set(const math::float3x3&, std::uint32_t) override {}
  void set(const math::float2x2&, std::uint32_t) override {}
  void set(const math::float4&, std::uint32_t) override {}
  void set(const math::float3&, std::uint32_t) override {}
  void set(const math::float2&, std::uint32_t) override {}
  void set(bool, std::uint32_t) override {}
  // The base's scalar overloads, kept visible beside these overrides by the using declaration, end
  // up in this raw form; the size is kept for the test to read.
  void set(const void*, std::uint64_t size, std::uint32_t) override { last_size = size; }
  void set(const std::shared_ptr<MemoryHolder>&, std::uint32_t) override {}
  void set(const std::shared_ptr<TextureHolder>&, std::uint32_t) override {}
  void set_output(const std::shared_ptr<TextureHolder>&, std::uint32_t) override {}
  std::uint64_t last_size = 0;

 private:
  std::uint64_t limit_;
};

TEST(Grid, WorkGroupRuleTable) {
  struct Row {
    std::uint64_t limit, width, height, depth;
    ComputeSize expected;
    std::uint32_t dimensions;
  };
  // Expected values are global size, local size, then group count. With limit 1024 the group is 64
  // x 16: 1920 / 64 = 30 columns, and 1080 / 16 = 67.5 rounds up to 68 rows, or 1088 items. The
  // dimension count follows the rounded size, so 1000 x 1 under limit 4096 becomes 1024 x 32 and
  // counts as two. The group count covers one depth layer: 64 x 64 x 64 in groups of 16 x 16 gives
  // 4 * 4 = 16.
  const Row rows[] = {
      {256, 1920, 1080, 1, {1920, 1088, 1, 16, 16, 1, 120 * 68}, 2},
      {1024, 1920, 1080, 1, {1920, 1088, 1, 64, 16, 1, 30 * 68}, 2},
      {2048, 1920, 1080, 1, {1920, 1088, 1, 64, 32, 1, 30 * 34}, 2},
      {512, 1920, 1080, 1, {1920, 1088, 1, 32, 16, 1, 60 * 68}, 2},
      {4096, 1000, 1, 1, {1024, 32, 1, 128, 32, 1, 8}, 2},
      {16, 100, 1, 1, {112, 1, 1, 16, 1, 1, 7}, 1},
      {256, 64, 64, 64, {64, 64, 64, 16, 16, 1, 16}, 3},
      {256, 64, 1, 64, {64, 16, 64, 16, 16, 1, 4}, 3},
      // Limits below 16 never make a zero-sized group.
      {8, 20, 3, 1, {24, 3, 1, 8, 1, 1, 9}, 2},
      {1, 5, 1, 1, {5, 1, 1, 1, 1, 1, 5}, 1},
      {0, 5, 1, 1, {5, 1, 1, 1, 1, 1, 5}, 1},
  };
  for (const auto& row : rows) {
    // Names the row in a failure message, since the expectations are shared by the whole table.
    SCOPED_TRACE(testing::Message() << "limit " << row.limit << " size " << row.width << "x" << row.height << "x"
                                    << row.depth);
    const LimitEncoder encoder(row.limit);
    const auto grid = encoder.compute_size(row.width, row.height, row.depth);
    EXPECT_EQ(grid.global_width, row.expected.global_width);
    EXPECT_EQ(grid.global_height, row.expected.global_height);
    EXPECT_EQ(grid.global_depth, row.expected.global_depth);
    EXPECT_EQ(grid.local_width, row.expected.local_width);
    EXPECT_EQ(grid.local_height, row.expected.local_height);
    EXPECT_EQ(grid.local_depth, 1u);
    EXPECT_EQ(grid.work_groups, row.expected.work_groups);
    EXPECT_EQ(grid.dimensions(), row.dimensions);
    // The overload taking a Size must agree with the one taking three numbers.
    const auto via_size = encoder.compute_size(CommandEncoder::Size{row.width, row.height, row.depth});
    EXPECT_EQ(via_size.global_width, grid.global_width);
    EXPECT_EQ(via_size.global_height, grid.global_height);
  }
}

// A set group size replaces the rule while its items fit the limit; 0 x 0 restores the rule.
TEST(Grid, SetGroupSizeWithinTheLimit) {
  LimitEncoder encoder(4096);
  encoder.set_group_size(16, 16);
  // 1000 / 16 = 62.5 rounds up to 63 groups, or 1008 items, and 70 / 16 = 4.4 to 5 groups, or 80
  // items.
  auto grid = encoder.compute_size(1000, 70, 1);
  EXPECT_EQ(grid.local_width, 16u);
  EXPECT_EQ(grid.local_height, 16u);
  EXPECT_EQ(grid.global_width, 1008u);
  EXPECT_EQ(grid.global_height, 80u);
  EXPECT_EQ(grid.work_groups, 63u * 5u);
  encoder.set_group_size(128, 64);  // 8192 items: above the limit
  // The oversized request is neither clamped nor an error: the grid falls back to the 128 x 32
  // that the rule gives for limit 4096.
  grid = encoder.compute_size(1000, 70, 1);
  EXPECT_EQ(grid.local_width, 128u);
  EXPECT_EQ(grid.local_height, 32u);
  encoder.set_group_size(0, 0);
  EXPECT_EQ(encoder.compute_size(1000, 70, 1).local_height, 32u);
}

TEST(Grid, ScalarSettersPassTheirBytes) {
  LimitEncoder encoder(256);
  // The explicit types pick the overload, since a bare 1 would be an int. 'c' needs its own case
  // because char is a distinct type from std::int8_t.
  const std::pair<std::function<void()>, std::uint64_t> cases[] = {
      {[&] { encoder.set(1.0f, 0); }, 4},
      {[&] { encoder.set(std::uint32_t{1}, 0); }, 4},
      {[&] { encoder.set(std::uint16_t{1}, 0); }, 2},
      {[&] { encoder.set(std::uint8_t{1}, 0); }, 1},
      {[&] { encoder.set(std::int32_t{1}, 0); }, 4},
      {[&] { encoder.set(std::int16_t{1}, 0); }, 2},
      {[&] { encoder.set(std::int8_t{1}, 0); }, 1},
      {[&] { encoder.set('c', 0); }, 1},
  };
  for (const auto& [call, bytes] : cases) {
    // Cleared so that a setter that never reaches the raw form cannot pass on the size left by the
    // case before.
    encoder.last_size = 0;
    call();
    EXPECT_EQ(encoder.last_size, bytes);
  }
}

}  // namespace
}  // namespace lumidrex
