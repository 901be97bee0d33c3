#pragma once
// Icon checks on rendered widgets of the programs' dark style.

#include <QImage>

namespace lumidrex::ui::test {

// Pixels brighter than anything the style draws around an icon (texts and borders #A2A2A2,
// grey 162; backgrounds at most grey 69): the light strokes of an icon.
inline int light_pixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) > 200;
  return count;
}

}  // namespace lumidrex::ui::test
