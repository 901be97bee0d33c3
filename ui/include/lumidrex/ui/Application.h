#pragma once
// The application class of the desktop programs: display name, dark style sheet, icon.

#include <QApplication>
#include <QPalette>
#include <QString>

// The program's QApplication. Chooses the compiled-in style sheet by the primary screen's
// pixel ratio (":/css/stylesheet@2x.qss" above 2.0, else ":/css/stylesheet.qss"), appends
// the optional assets sheet, and falls back to Fusion with dark_palette() when the main
// sheet is missing. Lives as long as the program shows any window.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv, const QString& title);
};

// Window, Button, AlternateBase 53,53,53; Base 43,43,43; texts 227,227,227; highlight 42,130,218.
QPalette dark_palette();

namespace lumidrex::ui {

// Resource paths that Application reads.
inline constexpr const char* kMainSheet = ":/css/stylesheet.qss";
inline constexpr const char* kMainSheetHighDensity = ":/css/stylesheet@2x.qss";
inline constexpr const char* kAssetsSheet = ":/assets/stylesheet.qss";
inline constexpr const char* kAssetsSheetHighDensity = ":/assets/stylesheet@2x.qss";
inline constexpr const char* kFallbackSheet =
    "QToolTip { color: #ffffff; background-color: #2a82da; border: 1px solid white; }";

// The sheet paths for a device pixel ratio: main sheet, assets sheet.
const char* main_sheet_for(double pixel_ratio);
const char* assets_sheet_for(double pixel_ratio);

}  // namespace lumidrex::ui
