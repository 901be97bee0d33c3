/*
 * Checks that default-constructed state records take their values from the repositories once these
 * are installed as the defaults source. Each test creates an Installed guard first and its records
 * afterwards, since a record picks up its defaults when it is constructed. One test compares
 * single fields, the other the whole written State with a stored file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lumidrex/core/Hash.h"
#include "lumidrex/film/RepositoryDefaults.h"
#include "lumidrex/state/RecordDefaults.h"
#include "lumidrex/state/StateJson.h"

namespace lumidrex {
namespace {

// Installs the repositories for one test and puts the built-in source back.
class Installed {
 public:
  Installed() { install_repository_defaults(); }
  // Being a destructor, this also runs when an ASSERT leaves the test early, so the source does
  // not leak into later tests.
  ~Installed() { states::set_record_defaults_source(nullptr); }
};

// Binary mode keeps line endings as stored, as the comparison is exact. A file that cannot be
// opened yields an empty string.
std::string golden_state() {
  const auto path = std::filesystem::path(LUMIDREX_TESTING_DIR) / "data" / "default_state.json";
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RepositoryDefaults, RecordsTakeTheirDefaultsFromTheRepositories) {
  const Installed installed;
  const auto source = states::record_defaults_source();
  EXPECT_NE(source, states::builtin_record_defaults_source());
  EXPECT_EQ(source->find_gate_id(fnv1a64("film_gates_widescreen_35mm_185")), "film_gates_widescreen_35mm_185");
  // An unknown hash gives no value at all, not an empty id.
  EXPECT_EQ(source->find_gate_id(fnv1a64("film_gates_imax_70mm")), std::nullopt);

  const states::Overscan overscan;
  EXPECT_EQ(overscan.id, "film_gates_academy_super_35mm_137");

  const states::FilmDamage damage;
  // Stops the test before the loop can index past the end.
  ASSERT_EQ(damage.damage_types.size(), 3u);
  const std::array<const char*, 3> ids = {"dust", "hairs", "scratches"};
  const std::array<float, 3> amounts = {4, 4, 2}, scales = {1.0f, 1.0f, 0.2f}, size_balances = {0.5f, 0.5f, 0.25f};
  for (std::size_t i = 0; i < 3; ++i) {
    const states::PatchState& type = damage.damage_types[i];
    EXPECT_EQ(type.id, ids[i]);
    // Compared after remapping: the raw scale of scratches is 20 in 0 to 100 and arrives as 0.2.
    EXPECT_FLOAT_EQ(remap_parameter(type.amount), amounts[i]);
    EXPECT_FLOAT_EQ(remap_parameter(type.scale), scales[i]);
    EXPECT_FLOAT_EQ(remap_parameter(type.size_balance), size_balances[i]);
    EXPECT_FLOAT_EQ(remap_parameter(type.opacity), 1.f);
    EXPECT_FLOAT_EQ(remap_parameter(type.chromaticity), 1.f);
    EXPECT_FLOAT_EQ(remap_parameter(type.negative_balance), 0.f);
  }
}

TEST(RepositoryDefaults, DefaultStateFileStillMatchesItsGoldenFile) {
  const Installed installed;
  std::ostringstream out;
  write_state_document(out, State{});
  const std::string golden = golden_state();
  // Reports an absent or empty file as such, before the comparison prints the whole document as a
  // difference.
  ASSERT_FALSE(golden.empty());
  // Byte for byte: a changed default, key order or number format fails here.
  EXPECT_EQ(out.str(), golden);
}

}  // namespace
}  // namespace lumidrex
