/*
 * Draws the image widgets through style sheets and fixes their sizes, so that layouts can't
 * stretch them; the buttons load files beside the program, the logo a compiled-in resource.
 */
#include "lumidrex/stocksync/Buttons.h"

#include <QCoreApplication>

namespace lumidrex::stocksync {

ImageButton::ImageButton(const QString& name, const QSize& size) : QPushButton(nullptr) {
  const QString base = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
  setStyleSheet(QStringLiteral("*{border-image: url(%1-normal.png) 0 0 0 0 scratch;} "
                               ":pressed{border-image: url(%1-pressed.png) 0 0 0 0 scratch;}"
                               ":hover:!pressed{border-image: url(%1-hover.png) 0 0 0 0 scratch;}")
                    .arg(base));
  setMaximumSize(size);
  setMinimumSize(size);
  setProperty("image", true);
}

LogoButton::LogoButton(const QString& name, const QSize& size) : QPushButton(nullptr) {
  set_logo_image(name, size);
  setEnabled(false);
  setProperty("image", true);
}

// Can be called again after construction: the style sheet is replaced whole, and the stored size
// follows the fixed one.
void LogoButton::set_logo_image(const QString& name, const QSize& size) {
  size_ = size;
  setStyleSheet(QStringLiteral("*{border-image: url(:/images/%1.png) 0 0 0 0 stretch stretch;} ").arg(name));
  setFixedSize(size);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ProgressBar::ProgressBar() {
  setRange(0, 100);
  // Puts the value below the minimum, at -1, so the bar shows no percentage until a value is set.
  reset();
}

}  // namespace lumidrex::stocksync
