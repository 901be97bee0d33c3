// A new page's parameter defaults follow the preset list's default preset. The shipped lists
// default to presets that hold the records' own defaults, so these tests load a copy of the
// bundle whose lists name other presets as default.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PageFixture.h"

namespace lumidrex::ofx::test {
namespace {

// The shipped preset files with another default preset: tool folder, file and default id.
const std::vector<std::tuple<std::string, std::string, std::string>> other_defaults = {
    {"film_breath", "index_film.json", "aged_print"},
    {"gate_weave", "index_film.json", "telecine"},
    {"damage", "index_dirt.json", "archive"},
};

void set_default_id(const std::filesystem::path& file, const std::string& id) {
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  const std::string before = text.str();
  const std::string after =
      std::regex_replace(before, std::regex(R"re("default_id"\s*:\s*"[^"]*")re"), "\"default_id\": \"" + id + "\"");
  ASSERT_NE(before, after) << file;
  std::ofstream(file, std::ios::trunc) << after;
}

// A copy of the bundle with the shipped presets, made once per test process and removed at its
// end.
const std::filesystem::path& other_defaults_bundle() {
  struct Copy {
    std::filesystem::path folder =
        std::filesystem::path(LUMIDREX_TEST_BINARY_DIR) / "bundles" / ("other-defaults-" + std::to_string(getpid()));
    std::filesystem::path bundle = folder / std::filesystem::path(OBSERVED_BUNDLE).filename();
    Copy() {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      std::filesystem::copy(OBSERVED_BUNDLE, bundle, std::filesystem::copy_options::recursive);
      for (const auto& [tool, file, id] : other_defaults)
        set_default_id(bundle / "Contents" / "Resources" / "profiles" / tool / file, id);
    }
    ~Copy() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  };
  static const Copy copy;
  return copy.bundle;
}

class PresetDefaults : public PageFixture {
 protected:
  std::filesystem::path bundle_path() const override { return other_defaults_bundle(); }

  static void expect_default(const json& params, const std::string& name, const json& value) {
    EXPECT_EQ(param(params, name)["default"], value) << name;
  }
};

TEST_F(PresetDefaults, FilmBreathStartsFromTheDefaultPreset) {
  auto& instance = make();
  const json params = params_of(instance);
  EXPECT_EQ(param(params, "filmBreathProfileSelector")["value"], "aged_print");
  // "Aged Print": period 2, exposure 30, contrast 20, colour 35; impact as the record's.
  for (const auto& [name, value] : {std::pair<std::string, double>{"filmBreathPeriod", 2},
                                    {"filmBreathExposure", 30},
                                    {"filmBreathContrast", 20},
                                    {"filmBreathColor", 35},
                                    {"filmBreathImpact", 100}})
    expect_default(params, name, value);
  const states::FilmBreath b = rendered(instance).film_breath;
  EXPECT_EQ(b.period, 2);
  EXPECT_EQ(b.exposure.impact.value, 30.f);
}

TEST_F(PresetDefaults, GateWeaveStartsFromTheDefaultPreset) {
  auto& instance = make();
  const json params = params_of(instance);
  EXPECT_EQ(param(params, "gateWeaveProfileSelector")["value"], "telecine");
  // "Telecine Transfer": no auto zoom, period 6, offsets 8 and 15, rotation 3.
  expect_default(params, "gateWeaveKeepSize", false);
  for (const auto& [name, value] : {std::pair<std::string, double>{"gateWeavePeriod", 6},
                                    {"gateWeaveOffset_x", 8},
                                    {"gateWeaveOffset_y", 15},
                                    {"gateWeaveRotate", 3},
                                    {"gateWeaveImpact", 100}})
    expect_default(params, name, value);
}

TEST_F(PresetDefaults, FilmDamageStartsFromTheDefaultPresetPerTypeAndGlobal) {
  auto& instance = make();
  const json params = params_of(instance);
  EXPECT_EQ(param(params, "filmDamageGlobalPresetSelector")["value"], "archive");
  // "Damaged Archive": total 30, period 1; dust 48, hairs 14, scratches 12; white-black 30 for
  // dust and hairs.
  for (const auto& [name, value] : {std::pair<std::string, double>{"amountImpactDamageGroup", 30},
                                    {"filmDamageGlobalPeriod", 1},
                                    {"filmDamageGroupDust_amount", 48},
                                    {"filmDamageGroupHairs_amount", 14},
                                    {"filmDamageGroupScratches_amount", 12},
                                    {"filmDamageGroupDust_negative_balance", 30},
                                    {"filmDamageGroupHairs_negative_balance", 30},
                                    {"filmDamageGroupScratches_negative_balance", 0}})
    expect_default(params, name, value);
  for (const char* type : {"Dust", "Hairs", "Scratches"})
    expect_default(params, std::string("filmDamageGroup") + type + "_enabled", true);
}

}  // namespace
}  // namespace lumidrex::ofx::test
