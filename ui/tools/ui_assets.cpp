// Draws the images of the desktop programs' resource bundles into an output folder:
//   images/btnSelect<Unchecked|Checked><Normal|Hover|Pressed|Focus|Disabled>.png  80 x 36
//   images/spinner.gif                                                           207 x 30
//   icons/controls/Arrow<Right|Down>.png 10 x 10, and @2x 20 x 20
//   icons/controls/Reset.png 14 x 14, Close.png 12 x 12, and @2x twice the size
//   icons/appicon-cubeforge.png, icons/appicon-stocksync.png                     256 x 256

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

#include "GifWriter.h"

namespace {

using lumidrex::ui::tools::GifWriter;

const QColor kBackground(0x28, 0x28, 0x28);
const QColor kAccent(0x7d, 0x94, 0xb0);
const QColor kText(226, 226, 226);

// Reports a failure and returns false rather than ending the program, so main can go on with the
// other images.
bool save(const QImage& image, const QString& path) {
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "ui_assets: cannot write %s\n", qPrintable(path));
  return false;
}

// The fill is needed because a new QImage holds uninitialised memory; the icons rely on a
// transparent ground around their shapes.
QImage blank(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

enum class Look { Normal, Hover, Pressed, Focus, Disabled };

// A toggle switch: a pill-shaped track with a round knob, left when off, right when on.
QImage radio_indicator(bool checked, Look look) {
  QImage image = blank(80, 36);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Set before anything is drawn, so that track, border and knob all fade alike.
  if (look == Look::Disabled) p.setOpacity(0.35);
  // The half-pixel offsets let a 1-pixel border cover whole pixels: centred on x = 2.5 it fills 2
  // to 3. The corner radius of 13.5 is half the height of 27, which makes the ends full half
  // circles.
  const QRectF track(2.5, 4.5, 75, 27);
  QColor fill = checked ? kAccent : QColor(0x1f, 0x1f, 0x1f);
  QColor border = checked ? kAccent.lighter(115) : QColor(0x46, 0x46, 0x46);
  // The look is applied on top of the checked or unchecked colours: Hover and Focus replace the
  // border, Pressed darkens the fill.
  if (look == Look::Hover) border = QColor(0xe7, 0xe7, 0xe7);
  if (look == Look::Pressed) fill = fill.darker(130);
  if (look == Look::Focus) border = QColor(42, 130, 218);
  p.setPen(QPen(border, look == Look::Focus ? 2.0 : 1.0));
  p.setBrush(fill);
  p.drawRoundedRect(track, 13.5, 13.5);
  const qreal knob = look == Look::Pressed ? 23 : 21;
  // One corner radius in from the end, the knob shares its centre with the rounded end: x is 16
  // when off and 64 when on, and y = 18 is the track's middle.
  const qreal cx = checked ? track.right() - 13.5 : track.left() + 13.5;
  p.setPen(Qt::NoPen);
  p.setBrush(checked ? QColor(0xe7, 0xe7, 0xe7) : QColor(0x82, 0x82, 0x82));
  p.drawEllipse(QPointF(cx, 18), knob / 2, knob / 2);
  return image;
}

// A filled triangle pointing right or down, inset by one tenth of the side.
QImage arrow(int side, bool down) {
  QImage image = blank(side, side);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Everything is a fraction of the side, so the @2x arrow has the same shape: for side 20 these
  // are 3, 17 and 10.
  const qreal a = side * 0.15, b = side * 0.85, m = side * 0.5;
  QPainterPath path;
  if (down) {
    path.moveTo(a, side * 0.25);
    path.lineTo(b, side * 0.25);
    path.lineTo(m, side * 0.8);
  } else {
    path.moveTo(side * 0.25, a);
    path.lineTo(side * 0.8, m);
    path.lineTo(side * 0.25, b);
  }
  path.closeSubpath();
  p.fillPath(path, kText);
  return image;
}

// A circular arrow turning anticlockwise, in the text colour: light on the dark headers.
QImage reset_icon(int side) {
  QImage image = blank(side, side);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The unit for the whole icon. At side 14 it is 2, the ring runs from 2 to 12, and its stroke
  // reaches from 1 to 13, inside the image.
  const qreal pen = side / 7.0;
  const QRectF ring(pen, pen, side - 2 * pen, side - 2 * pen);
  p.setPen(QPen(kText, pen, Qt::SolidLine, Qt::RoundCap));
  // Qt counts in sixteenths of a degree, anticlockwise from three o'clock. Starting at 100 and
  // sweeping 280 ends at 20, which leaves a gap of 80 degrees.
  p.drawArc(ring, 100 * 16, 280 * 16);  // open at the top right
  // The head at the arc's start (100 degrees), pointing along its turn.
  const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(100 * M_PI / 180),
                    ring.center().y() - ring.height() / 2 * std::sin(100 * M_PI / 180));
  QPainterPath head;
  head.moveTo(tip + QPointF(2.2 * pen, -1.4 * pen));
  head.lineTo(tip + QPointF(-0.6 * pen, -1.6 * pen));
  head.lineTo(tip + QPointF(1.2 * pen, 1.2 * pen));
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.fillPath(head, kText);
  return image;
}

// A diagonal cross in the text colour.
QImage close_icon(int side) {
  QImage image = blank(side, side);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // At side 12 the pen is 2 and the arms run from 2 to 10; the round caps add 1 at each end, so
  // the cross stays within the image.
  const qreal pen = side / 6.0, a = pen, b = side - pen;
  p.setPen(QPen(kText, pen, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(a, a), QPointF(b, b));
  p.drawLine(QPointF(a, b), QPointF(b, a));
  return image;
}

// Seven dots with a bright wave running left to right; palette index = mix of background and accent.
bool spinner(const QString& path) {
  // With two frames per dot, the peak moves on one dot every second frame. A loop of 14 frames at
  // 7 hundredths of a second lasts 0.98 s.
  constexpr int kWidth = 207, kHeight = 30, kDots = 7, kFrames = 14;
  QVector<QRgb> palette;
  for (int i = 0; i < 256; ++i) {
    // Integer blend that meets both ends exactly: 0 gives the background and 255 the accent. For
    // red, 40 to 125, index 51 gives 40 + 85 * 51 / 255 = 57.
    const auto mix = [i](int a, int b) { return a + (b - a) * i / 255; };
    palette.push_back(qRgb(mix(kBackground.red(), kAccent.red()), mix(kBackground.green(), kAccent.green()),
                           mix(kBackground.blue(), kAccent.blue())));
  }
  GifWriter gif(kWidth, kHeight, palette);
  for (int f = 0; f < kFrames; ++f) {
    // Drawn in greys on black, where the grey level is the palette index. Antialiased edges thus
    // become intermediate indices, which the palette turns into blends with the background.
    QImage level(kWidth, kHeight, QImage::Format_RGB32);
    level.fill(Qt::black);
    QPainter p(&level);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int d = 0; d < kDots; ++d) {
      // A dot is brightest when f / 14 equals d / 7, so dot 3 peaks in frame 6. Frame 14 would
      // equal frame 0, which makes the loop seamless.
      const double phase = 2 * M_PI * (f / double(kFrames) - d / double(kDots));
      const double glow = 0.5 + 0.5 * std::cos(phase);
      // Ranges from 70 to 255, so that a dot at its dimmest still stands out from the background.
      const int v = static_cast<int>(70 + 185 * glow);
      p.setBrush(QColor(v, v, v));
      const double r = 4 + 3 * glow;
      // The centres run from 21 to 186, leaving 21 on either side of the 207-pixel width.
      p.drawEllipse(QPointF(21 + d * 27.5, kHeight / 2.0), r, r);
    }
    p.end();
    QImage indexed(kWidth, kHeight, QImage::Format_Grayscale8);
    // Red, green and blue are equal in a grey, so red alone gives the index.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) indexed.scanLine(y)[x] = static_cast<uchar>(qRed(level.pixel(x, y)));
    gif.add_frame(indexed, 7);
  }
  if (gif.save(path)) return true;
  std::fprintf(stderr, "ui_assets: cannot write %s\n", qPrintable(path));
  return false;
}

// Rounded dark tile with film perforations along the top and bottom, and the program's mark.
QImage app_icon(bool cubeforge) {
  QImage image = blank(256, 256);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1f, 0x1f, 0x1f));
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
  p.setBrush(QColor(0x46, 0x46, 0x46));
  // The holes span x from 32 to 222, and both rows lie 14 pixels inside the tile's edge, which
  // runs from 8 to 248.
  for (int i = 0; i < 6; ++i) {
    p.drawRoundedRect(QRectF(32 + i * 34, 22, 20, 14), 3, 3);
    p.drawRoundedRect(QRectF(32 + i * 34, 220, 20, 14), 3, 3);
  }
  if (cubeforge) {
    // An isometric cube, three faces in three shades of the accent.
    const QPointF top(128, 62), left(72, 94), right(184, 94), centre(128, 126);
    const QPointF bottom(128, 194), lower_left(72, 162), lower_right(184, 162);
    // Fills one polygon. The corners must be given in outline order, and the list must not be
    // empty because the first point is read unchecked.
    const auto face = [&p](QColor c, std::initializer_list<QPointF> pts) {
      QPainterPath path;
      auto it = pts.begin();
      path.moveTo(*it++);
      for (; it != pts.end(); ++it) path.lineTo(*it);
      path.closeSubpath();
      p.fillPath(path, c);
    };
    // The three faces share the centre corner and meet along the edges that run from it; the
    // shades alone set them apart.
    face(kAccent.lighter(135), {top, right, centre, left});
    face(kAccent, {left, centre, bottom, lower_left});
    face(kAccent.darker(150), {centre, right, lower_right, bottom});
  } else {
    // A download arrow over a tray.
    p.setBrush(kAccent);
    // The shaft ends at y = 126 and the head starts at 120, so they overlap and no gap shows
    // between them.
    p.drawRect(QRectF(112, 60, 32, 66));
    QPainterPath head;
    head.moveTo(78, 120);
    head.lineTo(178, 120);
    head.lineTo(128, 172);
    head.closeSubpath();
    p.fillPath(head, kAccent);
    p.setPen(QPen(kAccent.lighter(135), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(62, 160), QPointF(62, 194), QPointF(194, 194), QPointF(194, 160)}));
  }
  return image;
}

}  // namespace

// No application object is created: painting plain shapes on a QImage needs none, whereas drawing
// text would. The exit code is 2 for wrong usage, 1 if a folder or an image could not be written,
// and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ui_assets <output folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // Creates missing parents and accepts folders that exist. The second path also provides icons,
  // where the program icons go.
  if (!out.mkpath("images") || !out.mkpath("icons/controls")) {
    std::fprintf(stderr, "ui_assets: cannot create folders in %s\n", argv[1]);
    return 1;
  }
  // Combined with &= below, which does not short-circuit, so every image is still attempted after
  // a failure.
  bool ok = true;
  const std::pair<Look, const char*> looks[] = {
      {Look::Normal, "Normal"}, {Look::Hover, "Hover"}, {Look::Pressed, "Pressed"},
      {Look::Focus, "Focus"},   {Look::Disabled, "Disabled"}};
  for (const bool checked : {false, true})
    for (const auto& [look, name] : looks)
      ok &= save(radio_indicator(checked, look),
                 out.filePath(QString("images/btnSelect%1%2.png").arg(checked ? "Checked" : "Unchecked", name)));
  ok &= spinner(out.filePath("images/spinner.gif"));
  for (const bool down : {false, true}) {
    const QString stem = out.filePath(down ? "icons/controls/ArrowDown" : "icons/controls/ArrowRight");
    ok &= save(arrow(10, down), stem + ".png");
    // Drawn afresh at twice the size rather than scaled up. Qt picks the @2x file by its name on
    // high-density screens.
    ok &= save(arrow(20, down), stem + "@2x.png");
  }
  for (const int scale : {1, 2}) {
    const QString suffix = scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
    ok &= save(reset_icon(14 * scale), out.filePath("icons/controls/Reset" + suffix));
    ok &= save(close_icon(12 * scale), out.filePath("icons/controls/Close" + suffix));
  }
  ok &= save(app_icon(true), out.filePath("icons/appicon-cubeforge.png"));
  ok &= save(app_icon(false), out.filePath("icons/appicon-stocksync.png"));
  return ok ? 0 : 1;
}
