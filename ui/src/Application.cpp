/*
 * Sets up the look of the whole program while the application object is built. The constructor
 * picks style sheets by the primary screen's pixel ratio; if the main sheet can't be opened, it
 * falls back to the Fusion style with dark_palette() and a built-in sheet. The helpers report
 * failure as an empty optional or a null icon, which the constructor tests to choose its next
 * step.
 */
#include "lumidrex/ui/Application.h"

#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QScreen>
#include <QStyleFactory>
#include <optional>

#include "lumidrex/ui/MetaTypes.h"

namespace lumidrex::ui {

// The two limits differ: at a ratio of 1.5, or exactly 2.0, the main sheet is still the normal one
// while the assets sheet is already the high-density one.
const char* main_sheet_for(double pixel_ratio) { return pixel_ratio > 2.0 ? kMainSheetHighDensity : kMainSheet; }

const char* assets_sheet_for(double pixel_ratio) {
  return pixel_ratio > 1.0 ? kAssetsSheetHighDensity : kAssetsSheet;
}

namespace {

std::optional<QString> read_text(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(file.readAll());
}

// Probing first turns an unreadable image into a null icon, which makes the constructor try its
// next file.
QIcon load_icon(const QString& path) {
  if (!QImageReader(path).canRead()) return {};
  return QIcon(path);
}

}  // namespace
}  // namespace lumidrex::ui

Application::Application(int& argc, char** argv, const QString& title) : QApplication(argc, argv) {
  using namespace lumidrex::ui;
  register_meta_types();
  setApplicationDisplayName(title);

  const QScreen* screen = primaryScreen();
  const double ratio = screen ? screen->devicePixelRatio() : 1.0;
  if (auto sheet = read_text(main_sheet_for(ratio))) {
    // The assets rules come second, so they win over main rules of equal specificity; without them
    // the main sheet stands alone.
    if (const auto assets = read_text(assets_sheet_for(ratio))) *sheet += QLatin1Char('\n') + *assets;
    setStyleSheet(*sheet);
  } else {
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    setPalette(dark_palette());
    setStyleSheet(QString::fromLatin1(kFallbackSheet));
  }

  QIcon icon = load_icon(QStringLiteral(":/icons/appicon.png"));
  if (icon.isNull()) icon = load_icon(QStringLiteral(":/icons/appicon.icns"));
  if (!icon.isNull()) setWindowIcon(icon);
}

QPalette dark_palette() {
  const QColor window(53, 53, 53);
  const QColor text(227, 227, 227);
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::Base, QColor(43, 43, 43));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipBase,
                          QPalette::ToolTipText})
    palette.setColor(role, text);
  palette.setColor(QPalette::BrightText, Qt::red);
  palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
  palette.setColor(QPalette::Link, QColor(42, 130, 218));
  palette.setColor(QPalette::HighlightedText, Qt::black);
  palette.setColor(QPalette::Inactive, QPalette::ButtonText, window);
  return palette;
}
