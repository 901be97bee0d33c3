// The preset files that the build writes for the plug-in bundle.

#include <gtest/gtest.h>

#include <string>

#include "PresetFiles.h"
#include "lumidrex/ofx/presets/PresetSelector.h"

namespace lumidrex::ofx {
namespace {

// The path comes from the build, so these tests read the generated files and not copies made for
// testing.
const std::filesystem::path shipped_bundle = LUMIDREX_PRESET_BUNDLE;

// Comparing the written form covers each field a file holds without naming them one by one.
template <class T>
std::string record_json(const T& record) {
  std::ostringstream out;
  {
    JsonWriter ar(out, state_writer_options());
    ar(cereal::make_nvp("r", record));
  }
  return out.str();
}

TEST(ShippedPresets, FilesPassTheirChecks) {
  // Starts at a value that is not success, so a run that never sets it fails the test.
  int code = -1;
  const std::string out = lumidrex::test::run_capture(
      {lumidrex::test::python(), std::string(LUMIDREX_TEST_SOURCE_DIR) + "/check_presets.py", shipped_bundle.string()},
      {}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "ok\n");
}

template <class T>
class ShippedPresets : public ::testing::Test {};
using Records = ::testing::Types<states::Bloom, states::FilmBreath, states::FilmDamage, states::GateWeave,
                                 states::Grain, states::Halation>;
TYPED_TEST_SUITE(ShippedPresets, Records);

// Every file reads back, and every offered preset's record reaches the State through the
// selector's render step.
TYPED_TEST(ShippedPresets, ReadBackAndReachTheState) {
  using T = TypeParam;
  using List = typename PresetTool<T>::List;
  test::LogLines log;
  const auto repository = PresetRepository<List>::load(shipped_bundle, log.sink());
  ASSERT_TRUE(repository.list()) << repository.list().error().message();
  // The reference leads into repository, not into the temporary result, so it stays valid for the
  // rest of the test.
  const List& list = **repository.list();
  // No warning means that no shipped preset was left out, renamed, fitted or duplicated. Absent
  // files would not show here, as they go to the shared log.
  EXPECT_TRUE(log.lines.empty());
  EXPECT_GE(list.profiles.size(), 3u);

  PresetSelector<List> selector(repository, {"%s", "%s"}, log.sink());
  // Equality shows that the list's default is itself offered; otherwise the selector would fall
  // back to another id.
  EXPECT_EQ(selector.default_id(), list.default_id);
  ASSERT_NE(selector.default_item(), nullptr);
  // The default preset is the record's own defaults.
  T defaults;
  // The shipped default has enabled on, so the flag is set here to leave only the tool's values to
  // compare.
  defaults.enabled = true;
  EXPECT_EQ(record_json(selector.default_item()->profile), record_json(defaults));

  const auto options = selector.options();
  // One more than the presets, for the custom entry at 0. The match also shows that every preset
  // is offered, which lets options[i] stand for profiles[i - 1] below.
  ASSERT_EQ(options.size(), list.profiles.size() + 1);
  for (std::size_t i = 1; i < options.size(); ++i) {
    // A fresh State for each preset, so that a field which was not copied cannot pass on a value
    // left by the one before.
    State state;
    T& record = state.*PresetTool<T>::record;
    const bool include = record.include;
    const bool enabled = record.enabled;
    ASSERT_EQ(selector.apply(state, options[i].id), PresetUse::preset) << options[i].id;
    T expected = list.profiles[i - 1].profile;
    // Applying keeps the State's flag, so the expected record takes that one and not the preset's.
    expected.enabled = enabled;
    EXPECT_EQ(record_json(record), record_json(expected)) << options[i].id;
    // The written form does not hold include, so it is compared on its own.
    EXPECT_EQ(record.include, include);
  }
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace lumidrex::ofx
