/*
 * Pins the byte layout that device_form gives a StreamColorSpace: 240 bytes read back at fixed
 * offsets, first for the default record and then for one with distinct values in chosen fields. An
 * offset that moves here means the record no longer matches what the kernels read.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "lumidrex/core/StreamColorSpace.h"

namespace lumidrex {
namespace {

// Copies the bytes out, so neither alignment nor aliasing matters. There is no bounds check:
// offset + sizeof(T) must stay within the form.
template <class T>
T at(const StreamColorSpace::DeviceForm& form, std::size_t offset) {
  T v;
  std::memcpy(&v, form.data() + offset, sizeof v);
  return v;
}

// The default record as the kernels receive it: a colour space (type 0), not expandable, identity
// function and table, unit matrices, no gamma or log, two absent one-entry tables.
TEST(StreamColorSpace, DefaultRecordAndItsDeviceForm) {
  const StreamColorSpace cs;
  EXPECT_EQ(cs.id, "rec_709_g22");
  EXPECT_EQ(cs.name, "Rec.709");
  EXPECT_NE(cs.transform_lut.forward.data, nullptr);
  EXPECT_NE(cs.transform_lut.inverse.data, nullptr);
  const auto form = cs.device_form();
  ASSERT_EQ(form.size(), 240u);
  EXPECT_EQ(at<std::int32_t>(form, 0), 0);
  EXPECT_EQ(at<std::uint32_t>(form, 4), 0u);
  EXPECT_EQ(at<std::uint32_t>(form, 8), 1u);
  EXPECT_EQ(at<std::uint32_t>(form, 212), 1u);
  // Each matrix takes 16 * 4 = 64 bytes, so they span 12 to 75 and 76 to 139. In a 4x4 matrix the
  // diagonal is at 0, 5, 10 and 15, hence i % 5.
  for (std::size_t base : {12u, 76u}) {
    for (std::size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(at<float>(form, base + 4 * i), i % 5 == 0 ? 1.f : 0.f) << base << " " << i;
    }
  }
  for (std::size_t o = 140; o < 212; ++o) EXPECT_EQ(form[o], std::byte{0}) << o;
  for (std::size_t base : {216u, 228u}) {
    EXPECT_EQ(at<std::uint32_t>(form, base), 0u);
    EXPECT_EQ(at<std::uint32_t>(form, base + 4), 1u);
    EXPECT_EQ(at<std::uint32_t>(form, base + 8), 4u);
  }
}

TEST(StreamColorSpace, MatricesCrossColumnByColumnAndCopiesShareTables) {
  static const float table[4] = {0.5f, 0.5f, 0.5f, 1.f};
  StreamColorSpace cs;
  cs.type = QVRT_Camera;
  // Column by column, element (0, 1) has index 0 + 4 * 1 = 4 and lands at 12 + 16 = 28; element
  // (1, 0) has index 1 and lands at 16.
  cs.transform_func.cs_forward_matrix(0, 1) = 7.f;
  cs.transform_func.cs_forward_matrix(1, 0) = 3.f;
  cs.transform_func.cs_params.log.log2_base = 2.5f;
  cs.transform_func.cs_params.gamma.gamma_side_break = 0.25f;
  cs.transform_lut.forward = LutDataRef{1, 65, 4, table};
  const auto form = cs.device_form();
  EXPECT_EQ(at<std::int32_t>(form, 0), 30);
  EXPECT_EQ(at<float>(form, 28), 7.f);
  EXPECT_EQ(at<float>(form, 16), 3.f);
  EXPECT_EQ(at<float>(form, 140 + 24), 0.25f);
  EXPECT_EQ(at<float>(form, 168 + 40), 2.5f);
  EXPECT_EQ(at<std::uint32_t>(form, 216), 1u);
  EXPECT_EQ(at<std::uint32_t>(form, 220), 65u);

  const StreamColorSpace copy = cs;
  // Only the pointer is copied, so the table has to outlive every copy; here it is static.
  EXPECT_EQ(copy.transform_lut.forward.data, table);
  EXPECT_EQ(copy.device_form(), form);
}

}  // namespace
}  // namespace lumidrex
