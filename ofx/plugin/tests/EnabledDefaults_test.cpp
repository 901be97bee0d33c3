// Where each page's Enabled switch starts, in every default-on mask the project builds: the
// page's bit of the mask, or the default State's flag; the blur page starts on only when the
// mask is the blur's bit alone.
#include "ReportFixture.h"

namespace lumidrex::ofx::test {
namespace {

struct Build {
  const char* name;
  const char* bundle;
  bool blur_mask;     // default-on mask 0x40000000, else 0x100
  bool report_pages;  // tool mask with the blur and colour checker pages
};

void PrintTo(const Build& build, std::ostream* os) { *os << build.name; }

const Build kBuilds[] = {
    {"Shipped", EMULSIONFX_BUNDLE, false, false},
    {"Report", REPORT_BUNDLE, false, true},
    {"ReportBlurOn", REPORT_BLUR_ON_BUNDLE, true, true},
};

struct Row {
  const char* param;
  bool with_0x100;
  bool with_0x40000000;
  bool report_only = false;  // a page of the report builds' tool mask only
};

const Row kRows[] = {
    {"inputEnabled", false, false},
    {"profileEnabled", true, true},
    {"developerEnabled", false, false},
    {"printCorrectionEnabled", true, true},
    {"colorHeadEnabled", false, false},
    {"filmCompressionGroupEnabled", false, false},
    {"expandEnabled", true, true},
    {"grainEnabled", true, true},
    {"halationEnabled", false, false},
    {"bloomCorrectionEnabled", false, false},
    {"vignetteEnabled", false, false},
    {"filmBreathEnabled", false, false},
    {"gateWeaveEnabled", false, false},
    {"filmDamageEnabled", false, false},
    {"filmDamageAmountJitter", true, true},
    {"overscanEnabled", false, false},
    {"blurEnabled", false, true, true},
    {"cc_Enabled", false, false, true},
};

class EnabledDefaults : public ReportFixture, public ::testing::WithParamInterface<Build> {
 protected:
  fs::path bundle_path() const override { return GetParam().bundle; }
};

TEST_P(EnabledDefaults, EachPageStartsAsItsMaskAndStateSay) {
  const json params = described()["params"];
  for (const Row& row : kRows) {
    if (row.report_only && !GetParam().report_pages) continue;
    EXPECT_EQ(find_named(params, row.param)["default"], GetParam().blur_mask ? row.with_0x40000000 : row.with_0x100)
        << row.param;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, EnabledDefaults, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumidrex::ofx::test
