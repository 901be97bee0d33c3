#include "GifWriter.h"

#include <QFile>

namespace lumidrex::ui::tools {
namespace {

void put16(QByteArray& out, int v) {
  out.append(static_cast<char>(v & 0xff));
  out.append(static_cast<char>((v >> 8) & 0xff));
}

// Packs variable-width codes LSB first and cuts them into sub-blocks of at most 255 bytes.
class CodeStream {
 public:
  void put(int code, int width) {
    bits_ |= static_cast<quint32>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_.append(static_cast<char>(bits_ & 0xff));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void finish_into(QByteArray& out) {
    if (count_ > 0) bytes_.append(static_cast<char>(bits_ & 0xff));
    for (qsizetype i = 0; i < bytes_.size(); i += 255) {
      const auto n = std::min<qsizetype>(255, bytes_.size() - i);
      out.append(static_cast<char>(n));
      out.append(bytes_.constData() + i, n);
    }
    out.append('\0');
  }

 private:
  QByteArray bytes_;
  quint32 bits_ = 0;
  int count_ = 0;
};

// LZW data made of literal codes only: a clear code before the table would outgrow
// 9-bit codes keeps every code 9 bits wide. Larger than real LZW, but every decoder reads it.
void write_pixels(QByteArray& out, const QImage& frame) {
  constexpr int kMinCodeSize = 8;
  constexpr int kClear = 1 << kMinCodeSize;
  constexpr int kEnd = kClear + 1;
  constexpr int kWidth = kMinCodeSize + 1;
  constexpr int kLiteralsPerClear = 250;
  out.append(static_cast<char>(kMinCodeSize));
  CodeStream codes;
  int since_clear = kLiteralsPerClear;
  for (int y = 0; y < frame.height(); ++y) {
    const uchar* row = frame.constScanLine(y);
    for (int x = 0; x < frame.width(); ++x) {
      if (since_clear == kLiteralsPerClear) {
        codes.put(kClear, kWidth);
        since_clear = 0;
      }
      codes.put(row[x], kWidth);
      ++since_clear;
    }
  }
  codes.put(kEnd, kWidth);
  codes.finish_into(out);
}

}  // namespace

GifWriter::GifWriter(int width, int height, QVector<QRgb> palette)
    : width_(width), height_(height), palette_(std::move(palette)) {
  palette_.resize(256, qRgb(0, 0, 0));
}

void GifWriter::add_frame(const QImage& frame, int delay_centiseconds) {
  Q_ASSERT(frame.width() == width_ && frame.height() == height_ && frame.depth() == 8);
  // Graphic control extension: no disposal, no transparency.
  frames_.append("\x21\xf9\x04\x00", 4);
  put16(frames_, delay_centiseconds);
  frames_.append("\x00\x00", 2);
  // Image descriptor: whole canvas, global palette.
  frames_.append('\x2c');
  put16(frames_, 0);
  put16(frames_, 0);
  put16(frames_, width_);
  put16(frames_, height_);
  frames_.append('\0');
  write_pixels(frames_, frame);
}

QByteArray GifWriter::bytes() const {
  QByteArray out("GIF89a");
  put16(out, width_);
  put16(out, height_);
  out.append('\xf7');  // global palette of 2^(7+1) entries, 8 bits per primary
  out.append('\0');    // background index
  out.append('\0');    // no aspect ratio
  for (const QRgb c : palette_) {
    out.append(static_cast<char>(qRed(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qBlue(c)));
  }
  // Application extension: loop forever.
  out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  out.append(frames_);
  out.append('\x3b');
  return out;
}

bool GifWriter::save(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray data = bytes();
  return file.write(data) == data.size() && file.flush();
}

}  // namespace lumidrex::ui::tools
