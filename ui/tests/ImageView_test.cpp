/*
 * Checks the limits of the scale, the fit to the window and the painting of ImageView. The scale
 * is widget pixels per image pixel.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "lumidrex/ui/ImageView.h"

namespace lumidrex::ui {
namespace {

TEST(ImageView, ScaleSignalsAndClamping) {
  ImageView view;
  QSignalSpy scaled(&view, &ImageView::scaleChanged);
  QSignalSpy fitted(&view, &ImageView::scaleSetToFit);
  view.set_scale(2);
  view.set_scale(2);
  // The second call sets the same scale and sends no signal.
  EXPECT_EQ(scaled.size(), 1);
  view.set_scale(1000);
  EXPECT_EQ(view.scale(), 16.0);
  view.set_scale(0);
  EXPECT_EQ(view.scale(), 1.0 / 16);
  // One signal for each real change: to 2, to 16 and to 1/16.
  EXPECT_EQ(scaled.size(), 3);

  QImage image(400, 100, QImage::Format_RGB32);
  image.fill(Qt::red);
  view.set_image(image);
  view.resize(200, 200);
  view.fit_to_window();
  EXPECT_EQ(fitted.size(), 1);
  EXPECT_TRUE(view.fits_window());
  // The smaller ratio wins: 200 / 400 = 0.5 for the width against 200 / 100 = 2 for the height.
  EXPECT_EQ(view.scale(), 0.5);
}

TEST(ImageView, PaintsTheImageCentred) {
  ImageView view;
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::red);
  view.set_image(image);
  view.resize(100, 100);
  view.set_scale(2);  // 40 x 20 in the middle
  const QImage shot = view.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(50, 50)), QColor(Qt::red));
  // The image covers x 30 to 69 and y 40 to 59. This point is just inside its corner; the next two
  // lie two pixels outside its left and top edges.
  EXPECT_EQ(QColor(shot.pixel(31, 41)), QColor(Qt::red));
  EXPECT_NE(QColor(shot.pixel(28, 50)), QColor(Qt::red));
  EXPECT_NE(QColor(shot.pixel(50, 38)), QColor(Qt::red));
}

}  // namespace
}  // namespace lumidrex::ui
