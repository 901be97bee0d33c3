// Draws StockSync's own images into an output folder:
//   images/logo.png                                   207 x 50, compiled into the program
//   open-site-button-normal.png, -hover.png, -pressed.png  110 x 28, beside the executable
// Text needs fonts, so a headless QGuiApplication runs on the offscreen platform.

#include <stdlib.h>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// Both drawings take their tints from this colour through lighter() and darker(), so changing it
// recolours the logo and all button states together.
const QColor kAccent(0x7d, 0x94, 0xb0);
const QColor kText(226, 226, 226);

// A failure is printed with its path and returned as false, which leaves the caller free to go on
// with the remaining images.
bool save(const QImage& image, const QString& path) {
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "stocksync_assets: cannot write %s\n", qPrintable(path));
  return false;
}

QImage blank(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  // A QImage created from a size holds uninitialised pixels, so without this fill the areas left
  // unpainted would show garbage.
  image.fill(Qt::transparent);
  return image;
}

// A film frame with three stacked layers (the profile kinds), then the product name.
QImage logo() {
  QImage image = blank(207, 50);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1f, 0x1f, 0x1f));
  p.drawRoundedRect(QRectF(2, 5, 40, 40), 7, 7);
  p.setBrush(QColor(0x46, 0x46, 0x46));
  // Holes start at x = 7, 16, 25 and 34; the last ends at 39, inside the frame's right edge at 42.
  for (int i = 0; i < 4; ++i) {
    p.drawRect(QRectF(7 + i * 9, 8, 5, 4));
    p.drawRect(QRectF(7 + i * 9, 38, 5, 4));
  }
  const QColor layers[] = {kAccent.lighter(140), kAccent, kAccent.darker(150)};
  // Each bar sits 3 right of and 6 below the previous one. Being 5 high, they keep a 1 pixel gap:
  // tops at 15, 21 and 27.
  for (int i = 0; i < 3; ++i) {
    p.setBrush(layers[i]);
    p.drawRoundedRect(QRectF(8 + i * 3, 15 + i * 6, 24, 5), 2, 2);
  }
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(22);
  font.setBold(true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  p.setFont(font);
  p.setPen(kText);
  p.drawText(QRectF(50, 0, 157, 34), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("LUMIDREX"));
  font.setPixelSize(10);
  font.setBold(false);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  // The painter holds its own copy of the font, so the changed size and spacing take effect only
  // once it is set again.
  p.setFont(font);
  p.setPen(kAccent);
  p.drawText(QRectF(51, 34, 156, 14), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("STOCKSYNC"));
  return image;
}

enum class Look { Normal, Hover, Pressed };

// A rounded outline button reading "Visit Site", brighter when hovered, filled when pressed.
QImage open_site_button(Look look) {
  QImage image = blank(110, 28);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1 pixel pen on pixel rows, so the outline covers 0 to 110 by
  // 0 to 28 and is not clipped.
  const QRectF frame(0.5, 0.5, 109, 27);
  QColor border = look == Look::Normal ? kAccent : kAccent.lighter(130);
  p.setPen(QPen(border, 1.0));
  p.setBrush(look == Look::Pressed ? kAccent.darker(160) : QColor(0x28, 0x28, 0x28));
  // The radius is half the frame's height of 27, which makes both ends semicircles.
  p.drawRoundedRect(frame, 13.5, 13.5);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(look == Look::Hover ? Qt::white : kText);
  p.drawText(frame, Qt::AlignCenter, QStringLiteral("Visit Site"));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stocksync_assets <output folder>\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QGuiApplication keeps a reference to this count, so it must outlive app. A count of 1 keeps
  // the folder argument out of Qt's own option parsing.
  int qt_argc = 1;
  QGuiApplication app(qt_argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("images"))) {
    std::fprintf(stderr, "stocksync_assets: cannot create folders in %s\n", argv[1]);
    return 1;
  }
  bool ok = save(logo(), out.filePath(QStringLiteral("images/logo.png")));
  // Unlike &&, &= still evaluates its right side after a failure, so every image is attempted and
  // one failure is enough for exit code 1.
  ok &= save(open_site_button(Look::Normal), out.filePath(QStringLiteral("open-site-button-normal.png")));
  ok &= save(open_site_button(Look::Hover), out.filePath(QStringLiteral("open-site-button-hover.png")));
  ok &= save(open_site_button(Look::Pressed), out.filePath(QStringLiteral("open-site-button-pressed.png")));
  return ok ? 0 : 1;
}
