#pragma once
// A minimal animated GIF89a writer: one 256-colour global palette, looping forever.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QVector>

namespace lumidrex::ui::tools {

class GifWriter {
 public:
  // palette: at most 256 colours; frames are indexed by palette entry.
  GifWriter(int width, int height, QVector<QRgb> palette);

  // frame: Format_Indexed8 or Format_Grayscale8 image of the writer's size; delay in 1/100 s.
  void add_frame(const QImage& frame, int delay_centiseconds);

  QByteArray bytes() const;
  bool save(const QString& path) const;

 private:
  int width_;
  int height_;
  QVector<QRgb> palette_;
  QByteArray frames_;
};

}  // namespace lumidrex::ui::tools
