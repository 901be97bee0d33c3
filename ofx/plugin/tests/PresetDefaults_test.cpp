// A new page's parameter defaults follow the preset list's default preset. The shipped lists
// default to presets that hold the records' own defaults, so these tests load a copy of the
// bundle whose lists name other presets as default.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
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

// A copy of the bundle with the shipped presets, its preset folder changed by edit, made once
// per name and test process and removed at the process's end.
class BundleCopy {
 public:
  BundleCopy(const std::string& name, const std::function<void(const std::filesystem::path& profiles)>& edit)
      : folder_(std::filesystem::path(LUMIDREX_TEST_BINARY_DIR) / "bundles" / (name + "-" + std::to_string(getpid()))),
        bundle_(folder_ / std::filesystem::path(OBSERVED_BUNDLE).filename()) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::copy(OBSERVED_BUNDLE, bundle_, std::filesystem::copy_options::recursive);
    edit(bundle_ / "Contents" / "Resources" / "profiles");
  }
  ~BundleCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::filesystem::path& bundle() const { return bundle_; }

 private:
  std::filesystem::path folder_, bundle_;
};

const std::filesystem::path& other_defaults_bundle() {
  static const BundleCopy copy("other-defaults", [](const std::filesystem::path& profiles) {
    for (const auto& [tool, file, id] : other_defaults) set_default_id(profiles / tool / file, id);
  });
  return copy.bundle();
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

// The shipped film breath list with period and length 46341 in its default preset: their product
// is past the 32-bit range.
const std::filesystem::path& huge_breath_bundle() {
  static const BundleCopy copy("huge-breath", [](const std::filesystem::path& profiles) {
    const auto file = profiles / "film_breath" / "index_film.json";
    auto list = nlohmann::ordered_json::parse(std::ifstream(file));
    bool edited = false;
    for (auto& preset : list["film"]["profiles"]) {
      if (preset["id"] != list["film"]["default_id"]) continue;
      preset["profile"]["period"] = 46341;
      preset["profile"]["length"] = 46341;
      edited = true;
    }
    ASSERT_TRUE(edited) << file;
    std::ofstream(file, std::ios::trunc) << list.dump(4);
  });
  return copy.bundle();
}

class HugeBreathPreset : public PageFixture {
 protected:
  std::filesystem::path bundle_path() const override { return huge_breath_bundle(); }
};

// The preset is fitted to what the controls give as it is read, with a warning, and the
// instance is made and renders, film breath off as by default.
TEST_F(HugeBreathPreset, TheInstanceIsMadeAndRendersWithThePresetFitted) {
  auto& instance = make();
  ASSERT_EQ(instance.create_status(), kOfxStatOK);
  const State state = rendered(instance);
  EXPECT_FALSE(state.film_breath.enabled);
  EXPECT_EQ(state.film_breath.period, 120);
  EXPECT_EQ(state.film_breath.length, 120);
  std::stringstream log;
  log << std::ifstream(support_log_file()).rdbuf();
  for (const char* key : {"period", "length"})
    EXPECT_NE(log.str().find(std::string(": preset \"standard\": ") + key +
                             " 46341 is outside its range and is taken as 120"),
              std::string::npos)
        << key;
}

}  // namespace
}  // namespace lumidrex::ofx::test
