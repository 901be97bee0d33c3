// Starts an Application and prints what it chose as one JSON object. Options, taken before
// Qt sees the arguments: --without-main-bundle, --without-test-assets, --title <text>,
// --out <file> (else standard output).
#include <QColor>
#include <QFile>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStyle>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lumidrex/ui/Application.h"

int main(int argc, char** argv) {
  QString title = QStringLiteral("Probe");
  QString out_path;
  // Qt expects the program name in the first slot, so it goes in before the arguments that are
  // passed on.
  std::vector<char*> qt_args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--without-main-bundle") == 0) {
      // Unregisters the compiled-in resources. This has to happen before the Application below is
      // constructed, so that its start-up already runs without them.
      Q_CLEANUP_RESOURCE(lumidrex_ui_main);
    } else if (std::strcmp(argv[i], "--without-test-assets") == 0) {
      Q_CLEANUP_RESOURCE(lumidrex_ui_test_assets);
    } else if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
      // The increment consumes the value as well. A trailing --title with no value fails the i + 1
      // test and is passed on to Qt instead.
      title = QString::fromUtf8(argv[++i]);
    } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out_path = QString::fromLocal8Bit(argv[++i]);
    } else {
      qt_args.push_back(argv[i]);
    }
  }
  // Counted before the null is pushed, so that argv[argc] is the null terminator. QApplication
  // keeps a reference to the count, which must therefore outlive app.
  int qt_argc = static_cast<int>(qt_args.size());
  qt_args.push_back(nullptr);
  Application app(qt_argc, qt_args.data(), title);

  QJsonObject out;
  out["display_name"] = QApplication::applicationDisplayName();
  out["pixel_ratio"] = QGuiApplication::primaryScreen()->devicePixelRatio();
  // Read here because the sheet is cleared just below.
  out["style_sheet"] = app.styleSheet();
  // Without the sheet, style() is the base style again rather than the style-sheet proxy.
  app.setStyleSheet(QString());
  out["style"] = QApplication::style()->name();
  const QPalette palette = QApplication::palette();
  QJsonObject colours;
  colours["window"] = palette.color(QPalette::Active, QPalette::Window).name();
  colours["base"] = palette.color(QPalette::Active, QPalette::Base).name();
  colours["text"] = palette.color(QPalette::Active, QPalette::Text).name();
  colours["highlight"] = palette.color(QPalette::Active, QPalette::Highlight).name();
  colours["inactive_button_text"] = palette.color(QPalette::Inactive, QPalette::ButtonText).name();
  out["palette"] = colours;
  QJsonArray sizes;
  for (const QSize& s : QApplication::windowIcon().availableSizes())
    sizes.append(QStringLiteral("%1x%2").arg(s.width()).arg(s.height()));
  out["icon_sizes"] = sizes;
  const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
  // The exit code tells the caller whether the JSON was written: fputs returns a negative value on
  // failure, and a file that takes fewer bytes than json holds also gives 1.
  if (out_path.isEmpty()) return std::fputs(json.constData(), stdout) < 0 ? 1 : 0;
  QFile file(out_path);
  return file.open(QIODevice::WriteOnly) && file.write(json) == json.size() ? 0 : 1;
}
