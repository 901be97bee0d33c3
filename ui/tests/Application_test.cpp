/*
 * Checks the style sheet, palette, title and icon that the application sets up. Most tests go
 * through probe(), which starts a separate program and reads its JSON report, because Qt takes
 * QT_SCALE_FACTOR from the environment at start-up and a new value needs a new process. The
 * expected sheets are read from the source tree and compared with the text in the report. The
 * choice of sheet names and the dark palette are also checked directly in this process.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "lumidrex/testing/Support.h"
#include "lumidrex/ui/Application.h"

namespace lumidrex::ui {
namespace {

// Binary mode keeps the bytes as they are stored, so that the text can be compared exactly. A file
// that cannot be opened gives an empty string, not an error.
std::string read_source(const std::string& relative) {
  std::ifstream in(std::string(UI_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the probe program with QT_SCALE_FACTOR in its environment and returns its report.
nlohmann::json probe(const std::string& scale, const std::vector<std::string>& options = {}) {
  const auto dir = test::make_temp_dir("ui-probe");
  const auto out = (dir / "report.json").string();
  std::vector<std::string> args{APP_PROBE_PATH, "--out", out};
  args.insert(args.end(), options.begin(), options.end());
  // Offscreen Qt starts in Fusion already: start in another style so that the fallback shows.
  const auto pid =
      test::spawn(args, {"QT_SCALE_FACTOR=" + scale, "QT_QPA_PLATFORM=offscreen", "QT_STYLE_OVERRIDE=Windows"});
  // Waiting for the exit makes sure that the report is finished before it is read. EXPECT is used
  // because ASSERT cannot return from a function that has a result.
  EXPECT_EQ(test::wait_exit(pid), 0);
  std::ifstream in(out);
  // With exceptions switched off, a missing or broken report gives a discarded value, for which
  // is_object() is false.
  nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  std::filesystem::remove_all(dir);
  return report;
}

TEST(Application, SheetPathsByPixelRatio) {
  struct Case {
    double ratio;
    const char* main;
    const char* assets;
  };
  // The two sheets switch at different ratios: at 1.5 the assets sheet is the 2x one already,
  // while the main sheet stays the plain one up to and including 2.0 and changes at 2.01.
  const Case cases[] = {
      {1.0, ":/css/stylesheet.qss", ":/assets/stylesheet.qss"},
      {1.5, ":/css/stylesheet.qss", ":/assets/stylesheet@2x.qss"},
      {2.0, ":/css/stylesheet.qss", ":/assets/stylesheet@2x.qss"},
      {2.01, ":/css/stylesheet@2x.qss", ":/assets/stylesheet@2x.qss"},
      {3.0, ":/css/stylesheet@2x.qss", ":/assets/stylesheet@2x.qss"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(main_sheet_for(c.ratio), c.main) << c.ratio;
    EXPECT_STREQ(assets_sheet_for(c.ratio), c.assets) << c.ratio;
  }
}

TEST(Application, ScaleFactorChoosesMainAndAssetsSheets) {
  const std::string main = read_source("resources/css/stylesheet.qss");
  const std::string main_2x = read_source("resources/css/stylesheet@2x.qss");
  const std::string assets = read_source("tests/resources/assets/stylesheet.qss");
  const std::string assets_2x = read_source("tests/resources/assets/stylesheet@2x.qss");
  ASSERT_FALSE(main.empty());
  // If both main sheets were equal, the comparisons below could not tell which one was chosen.
  ASSERT_NE(main, main_2x);
  struct Case {
    std::string scale;
    std::string sheet;
  };
  // The application's sheet is the main sheet, a newline and the assets sheet. Scale 1.5 mixes the
  // plain main sheet with the 2x assets sheet.
  const Case cases[] = {
      {"1", main + "\n" + assets},
      {"1.5", main + "\n" + assets_2x},
      {"2.0", main + "\n" + assets_2x},
      {"3", main_2x + "\n" + assets_2x},
  };
  for (const auto& c : cases) {
    const auto report = probe(c.scale);
    // Stops here when there is no report, since looking up a key in a value that is no object
    // throws.
    ASSERT_TRUE(report.is_object()) << c.scale;
    EXPECT_DOUBLE_EQ(report["pixel_ratio"].get<double>(), std::stod(c.scale));
    EXPECT_EQ(report["style_sheet"].get<std::string>(), c.sheet) << "QT_SCALE_FACTOR=" << c.scale;
  }
}

TEST(Application, MissingAssetsSheetIsSkipped) {
  const auto report = probe("1", {"--without-test-assets"});
  // Without an assets sheet the main sheet stands alone, with no newline added.
  EXPECT_EQ(report["style_sheet"].get<std::string>(), read_source("resources/css/stylesheet.qss"));
  EXPECT_NE(report["palette"]["window"], "#353535");  // the dark palette is only the fallback
  // The probe is started with QT_STYLE_OVERRIDE=Windows, so this name shows that the style was
  // left as it was.
  EXPECT_EQ(report["style"], "windows");
}

TEST(Application, MissingMainSheetFallsBackToFusionAndDarkPalette) {
  // Scales 1 and 3 ask for different main sheets, so the fallback is checked for both names.
  for (const std::string scale : {"1", "3"}) {
    const auto report = probe(scale, {"--without-main-bundle"});
    EXPECT_EQ(report["style"], "fusion");
    EXPECT_EQ(report["style_sheet"],
              "QToolTip { color: #ffffff; background-color: #2a82da; border: 1px solid white; }");
    EXPECT_EQ(report["palette"]["window"], "#353535");
    EXPECT_EQ(report["palette"]["base"], "#2b2b2b");
    EXPECT_EQ(report["palette"]["text"], "#e3e3e3");
    EXPECT_EQ(report["palette"]["highlight"], "#2a82da");
    // The one text colour here that equals the window grey: button text in an inactive window is
    // dark, not light.
    EXPECT_EQ(report["palette"]["inactive_button_text"], "#353535");
  }
}

TEST(Application, DisplayNameIsTitleAndIconIsSet) {
  const auto report = probe("1", {"--title", "Lumidrex CubeForge"});
  EXPECT_EQ(report["display_name"], "Lumidrex CubeForge");
  EXPECT_EQ(report["icon_sizes"], nlohmann::json::array({"256x256"}));
  // In this process too.
  EXPECT_EQ(QApplication::applicationDisplayName(), "Lumidrex UI tests");
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST(Application, DarkPaletteColours) {
  const QPalette p = dark_palette();
  struct Case {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    QColor colour;
  };
  // The same colours as in the probe's report: 53 is hex 35, 227 is hex e3, and (42, 130, 218) is
  // #2a82da.
  const QColor grey(53, 53, 53), light(227, 227, 227), blue(42, 130, 218);
  // The cases are spread over the colour groups, since a palette holds a colour for each pair of
  // group and role. ButtonText is the role that differs by group: light when active or disabled,
  // grey when inactive.
  const Case cases[] = {
      {QPalette::Active, QPalette::Window, grey},          {QPalette::Disabled, QPalette::Button, grey},
      {QPalette::Active, QPalette::AlternateBase, grey},   {QPalette::Inactive, QPalette::Base, QColor(43, 43, 43)},
      {QPalette::Active, QPalette::WindowText, light},     {QPalette::Active, QPalette::Text, light},
      {QPalette::Active, QPalette::ButtonText, light},     {QPalette::Disabled, QPalette::ButtonText, light},
      {QPalette::Active, QPalette::ToolTipBase, light},    {QPalette::Active, QPalette::ToolTipText, light},
      {QPalette::Active, QPalette::BrightText, QColor(255, 0, 0)},
      {QPalette::Active, QPalette::Highlight, blue},       {QPalette::Active, QPalette::Link, blue},
      {QPalette::Active, QPalette::HighlightedText, QColor(0, 0, 0)},
      {QPalette::Inactive, QPalette::ButtonText, grey},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(p.color(c.group, c.role), c.colour) << c.group << " " << c.role;
    EXPECT_EQ(p.color(c.group, c.role).alpha(), 255);
  }
}

}  // namespace
}  // namespace lumidrex::ui
