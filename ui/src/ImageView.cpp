/*
 * Paints the image centred at the factor scale() returns. In fit mode that factor is worked out
 * from the current widget size at each call, so a resize needs no extra step. Zooming with Ctrl
 * and the wheel goes through set_scale() and so ends fit mode.
 */
#include "lumidrex/ui/ImageView.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace lumidrex::ui {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

void ImageView::set_image(const QImage& image) {
  image_ = image;
  update();
}

double ImageView::scale() const { return fit_ ? fit_scale() : scale_; }

void ImageView::set_scale(double scale) {
  const double clamped = std::clamp(scale, kMinScale, kMaxScale);
  // Leaving fit mode counts as a change even when the stored scale stays the same.
  const bool changed = fit_ || clamped != scale_;
  fit_ = false;
  scale_ = clamped;
  if (!changed) return;
  update();
  emit scaleChanged();
}

void ImageView::fit_to_window() {
  fit_ = true;
  update();
  emit scaleSetToFit();
}

double ImageView::fit_scale() const {
  if (image_.isNull() || width() <= 0 || height() <= 0) return 1;
  // The smaller ratio shows the whole image: 800x600 in a 400x400 widget gives min(0.5, 0.67) =
  // 0.5.
  return std::min(double(width()) / image_.width(), double(height()) / image_.height());
}

void ImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double s = scale();
  const QSizeF size(image_.width() * s, image_.height() * s);
  const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  painter.drawImage(target, image_);
}

void ImageView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0)
    return QWidget::wheelEvent(event);
  // 0.8 is the inverse of 1.25, so a step in and a step out cancel, except at the limits.
  set_scale(scale() * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
  event->accept();
}

}  // namespace lumidrex::ui
