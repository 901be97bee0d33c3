#pragma once
// Shows an image centred at a scale, or scaled to fit the widget.

#include <QImage>
#include <QWidget>

namespace lumidrex::ui {

class ImageView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMinScale = 1.0 / 16;
  static constexpr double kMaxScale = 16;

  explicit ImageView(QWidget* parent = nullptr);

  void set_image(const QImage& image);
  const QImage& image() const { return image_; }

  // Clamped to [kMinScale, kMaxScale]; leaves fit mode; emits scaleChanged when it changes.
  void set_scale(double scale);
  double scale() const;
  // Scales the image to fit the widget from now on; emits scaleSetToFit.
  void fit_to_window();
  bool fits_window() const { return fit_; }

 signals:
  void scaleChanged();
  void scaleSetToFit();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  double fit_scale() const;

  QImage image_;
  double scale_ = 1;
  bool fit_ = false;
};

}  // namespace lumidrex::ui
