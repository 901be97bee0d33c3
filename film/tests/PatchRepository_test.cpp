/*
 * Checks the shared patch repository and the built-in tables behind it with literal expectations.
 * Textual ids are hashed, a type query returns the hashes, and find_by_id turns a hash into a
 * bundle whose size classes, images and state record are then compared. The queries must keep the
 * order dust, hairs, scratches, because the record test pairs query results with its table by
 * index. The last test builds a small repository of its own to pin down what two rows with one id
 * do.
 */
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/film/damage/DamageImageSets.h"
#include "lumidrex/film/damage/PatchRepository.h"

namespace lumidrex {
namespace {

// Bundles are keyed by the hash of their state's id string: the last test sets the id to "dust"
// and finds the bundle under kDust.
const std::uint64_t kDust = fnv1a64("dust");
const std::uint64_t kHairs = fnv1a64("hairs");
const std::uint64_t kScratches = fnv1a64("scratches");

TEST(PatchRepository, ListsDustHairsScratchesByAnyBuiltinType) {
  const PatchRepository& repository = patch_repository();
  const std::vector<std::uint64_t> all = {kDust, kHairs, kScratches};
  // An empty type list means no filter. The comparison is between vectors, so the order of the ids
  // counts as well.
  EXPECT_EQ(find_patches_by_types(repository, {}), all);
  EXPECT_EQ(find_patches_by_types(repository, {0}), all);
  EXPECT_EQ(find_patches_by_types(repository, {1}), all);
  // Each bundle carries both types 0 and 1, yet asking for both lists its id once, not once per
  // matching type.
  EXPECT_EQ(find_patches_by_types(repository, {1, 0}), all);
  EXPECT_TRUE(find_patches_by_types(repository, {2}).empty());
  EXPECT_EQ(&patch_repository(), &repository);
}

TEST(PatchRepository, UnknownIdsFindNothingAndChangeNothing) {
  const PatchRepository& repository = patch_repository();
  // Asked twice on purpose: a lookup that inserted an empty entry for an unknown id would show up
  // in the second call or in the sizes below.
  EXPECT_EQ(find_by_id(repository, fnv1a64("smudges")), nullptr);
  EXPECT_EQ(find_by_id(repository, fnv1a64("smudges")), nullptr);
  EXPECT_EQ(repository->ids.size(), 3u);
  EXPECT_EQ(repository->bundles.size(), 3u);
  EXPECT_EQ(find_by_id(nullptr, kDust), nullptr);
}

struct Bucket {
  // Pixel count of an image, width times height, which is the key of its size class: an 8 x 8
  // image is filed under 64.
  std::uint64_t area;
  std::uint64_t count;
};

// The size classes of the built-in bundles, all equally full.
TEST(PatchRepository, BundlesHoldTheBuiltinSizeClasses) {
  // The areas of each row must be ascending, since they are also compared, in this order, with
  // get_sizes(). Dust thus holds 4 x 200 = 800 images, scratches 4 x 50 = 200.
  const std::vector<std::pair<std::uint64_t, std::vector<Bucket>>> expected = {
      {kDust, {{256, 200}, {1024, 200}, {4096, 200}, {16384, 200}}},
      {kHairs, {{4096, 200}, {16384, 200}, {65536, 200}}},
      {kScratches, {{8192, 50}, {32768, 50}, {65536, 50}, {262144, 50}}}};
  for (const auto& [id, buckets] : expected) {
    const auto& bundle = find_by_id(patch_repository(), id);
    // ASSERT rather than EXPECT, because the bundle is dereferenced in the lines that follow.
    ASSERT_NE(bundle, nullptr);
    std::vector<std::uint64_t> sizes;
    for (const Bucket& bucket : buckets) {
      sizes.push_back(bucket.area);
      EXPECT_EQ(bundle->get_count(bucket.area), bucket.count) << bundle->get_state().id << " " << bucket.area;
      const auto& image = bundle->get_image(bucket.area, 0);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->width * image->height, bucket.area);
      EXPECT_EQ(image->patch_id, id);
      // What the bundle keeps is the embedded PNG file, as OpenCV reads it.
      const cv::Mat decoded = test::decode(image->bytes);
      // The cast comes before the multiplication, so that the product is 64-bit unsigned like the
      // area it is compared with.
      EXPECT_EQ(static_cast<std::uint64_t>(decoded.cols) * decoded.rows, bucket.area);
    }
    EXPECT_EQ(bundle->get_sizes(), sizes);
    EXPECT_EQ(bundle->get_types(), (std::vector<std::int32_t>{0, 1}));
  }
}

struct Expected {
  const char* name;
  const char* id;
  bool warp_and_rotation;
  // Raw control values. Mind the order when adding a row: size balance comes before scale here,
  // but after it in the remapped group.
  float amount, size_balance, scale, scale_out_max;
  // Remapped: amount, scale, size balance.
  float amount_out, scale_out, size_balance_out;
};

void expect_range(const RangeValue& r, float value, float min, float max, float out_min, float out_max) {
  EXPECT_FLOAT_EQ(r.value, value);
  EXPECT_FLOAT_EQ(r.min, min);
  EXPECT_FLOAT_EQ(r.max, max);
  EXPECT_FLOAT_EQ(r.out_min, out_min);
  EXPECT_FLOAT_EQ(r.out_max, out_max);
}

TEST(PatchRepository, TypeRecordsCarryEveryDefault) {
  const std::vector<Expected> table = {{"Dust", "dust", true, 4, 50, 50, 2, 4, 1.0f, 0.5f},
                                       {"Hairs", "hairs", true, 4, 50, 50, 2, 4, 1.0f, 0.5f},
                                       {"Scratches", "scratches", false, 2, 25, 20, 1, 2, 0.2f, 0.25f}};
  // ids[i] belongs to table[i] only because the query keeps the order of the built-in rows.
  const auto ids = find_patches_by_types(patch_repository(), {});
  ASSERT_EQ(ids.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Expected& e = table[i];
    const states::PatchState& s = find_by_id(patch_repository(), ids[i])->get_state();
    // Names the record in failure messages; those from expect_range would otherwise show only the
    // helper's own lines.
    SCOPED_TRACE(e.id);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.name, e.name);
    EXPECT_EQ(s.id, e.id);
    EXPECT_FLOAT_EQ(s.type_params.amount_factor, 1.f);
    EXPECT_EQ(s.type_params.reference_size, 3840u);
    EXPECT_TRUE(s.type_params.random_scale_y);
    EXPECT_TRUE(s.type_params.random_scale_x);
    EXPECT_EQ(s.type_params.random_warp, e.warp_and_rotation);
    EXPECT_EQ(s.type_params.random_rotation, e.warp_and_rotation);
    expect_range(s.amount, e.amount, 0, 128, 0, 128);
    expect_range(s.negative_balance, 0, 0, 100, 0, 1);
    expect_range(s.size_balance, e.size_balance, 0, 100, 0, 1);
    expect_range(s.opacity, 100, 0, 100, 0, 1);
    expect_range(s.scale, e.scale, 0, 100, 0, e.scale_out_max);
    expect_range(s.chromaticity, 100, 0, 100, 0, 1);
    // The remap carries a value from [min, max] to [out_min, out_max]. The scale of scratches, 20
    // in 0 to 100, becomes 0.2 in 0 to 1; that of dust, 50, becomes 1.0 in 0 to 2.
    EXPECT_FLOAT_EQ(remap_parameter(s.amount), e.amount_out);
    EXPECT_FLOAT_EQ(remap_parameter(s.scale), e.scale_out);
    EXPECT_FLOAT_EQ(remap_parameter(s.size_balance), e.size_balance_out);
    EXPECT_FLOAT_EQ(remap_parameter(s.opacity), 1.f);
    EXPECT_FLOAT_EQ(remap_parameter(s.chromaticity), 1.f);
    EXPECT_FLOAT_EQ(remap_parameter(s.negative_balance), 0.f);
  }
}

TEST(PatchRepository, TableRowsReferToTheBuiltinSets) {
  const auto& rows = patch_sets();
  ASSERT_EQ(rows.size(), 3u);
  // Addresses are compared: a row has to point at the shared set, and an equal copy would fail.
  EXPECT_EQ(rows[0].images, &dust_image_set());
  EXPECT_EQ(rows[1].images, &hairs_image_set());
  EXPECT_EQ(rows[2].images, &scratches_image_set());
  for (const PatchSet& row : rows) {
    EXPECT_EQ(row.image_kind, 0);
    EXPECT_EQ(row.types, (std::vector<std::int32_t>{0, 1}));
  }
}

TEST(PatchRepository, ALaterRowWithTheSameIdReplacesTheBundle) {
  // The rows below hold pointers to these two sets, which are declared before the repository and
  // so outlive it.
  const ImageSet one = make_image_set({test::encode_png(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)))});
  const ImageSet two = make_image_set({test::encode_png(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(0)))});
  states::PatchState state;
  state.id = "dust";
  const PatchRepository repository = make_patch_repository({{state, &one, 0, {3}}, {state, &two, 0, {4}}});
  ASSERT_EQ(repository->bundles.size(), 1u);
  // 64 is 8 x 8, the image of the second row; the first row's 4 x 4 image would give 16.
  EXPECT_EQ(find_by_id(repository, kDust)->get_sizes(), (std::vector<std::uint64_t>{64}));
  EXPECT_EQ(find_patches_by_types(repository, {3}), std::vector<std::uint64_t>{});
  // Both rows leave an entry in the id list and both entries resolve to the second bundle. Type 3
  // has therefore gone with the first bundle, while type 4 reports the same id twice.
  EXPECT_EQ(find_patches_by_types(repository, {4}), (std::vector<std::uint64_t>{kDust, kDust}));
}

}  // namespace
}  // namespace lumidrex
