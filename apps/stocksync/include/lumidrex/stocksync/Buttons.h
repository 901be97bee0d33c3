#pragma once
// StockSync's small widgets: image buttons, the logo and the progress bar.

#include <QProgressBar>
#include <QPushButton>
#include <QSize>
#include <QString>

namespace lumidrex::stocksync {

// A button drawn by the images <program folder>/<name>-normal.png, -pressed.png and -hover.png,
// stretched over its fixed size.
class ImageButton : public QPushButton {
 public:
  ImageButton(const QString& name, const QSize& size);
};

// The compiled-in image ":/images/<name>.png" on a disabled button of fixed size.
class LogoButton : public QPushButton {
 public:
  LogoButton(const QString& name, const QSize& size);
  void set_logo_image(const QString& name, const QSize& size);
  QSize logo_size() const { return size_; }

 private:
  QSize size_;
};

// Range 0 to 100, starting without a value.
class ProgressBar : public QProgressBar {
 public:
  ProgressBar();
};

}  // namespace lumidrex::stocksync
