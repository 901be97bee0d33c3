#pragma once
// A horizontal value slider drawn from child widgets: track, fill from the origin to the
// handle, handle, origin marker and an optional reference marker.

#include <QWidget>

namespace lumidrex::ui {

class Slider : public QWidget {
  Q_OBJECT

 public:
  struct Sizes {
    int margin = 10;  // free pixels at each end of the track
    int track_height = 4;
    int fill_height = 4;
    int origin_size = 6;
    int reference_width = 2;
    int reference_height = 14;
    int handle_size = 16;
  };

  explicit Slider(QWidget* parent = nullptr);
  Slider(float minimum, float maximum, float value, QWidget* parent = nullptr);

  void set_range(float minimum, float maximum);
  float minimum() const { return minimum_; }
  float maximum() const { return maximum_; }

  // Clamps to the range; emits nothing.
  void set_value(float value);
  float value() const { return value_; }

  // The fill starts at the origin; the reference marker shows where it differs from the origin.
  void set_origin(float value);
  void set_reference(float value);
  void set_sizes(const Sizes& sizes);
  const Sizes& sizes() const { return sizes_; }

  // Pixels from the track's start for a value (clamped to the range); 0 for an empty range.
  float position(float value) const;
  // Pixel position of the handle's centre in the widget.
  float handle_position() const { return handle_px_; }

  QWidget* track() const { return track_; }
  QWidget* fill() const { return fill_; }
  QWidget* handle() const { return handle_; }
  QWidget* origin_marker() const { return origin_marker_; }
  QWidget* reference_marker() const { return reference_marker_; }

  QSize sizeHint() const override;

 signals:
  void sliderMoved();     // dragged by the mouse
  void sliderReleased();  // mouse released after a drag
  void valueChanged();    // stepped by the keyboard

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void relayout();
  void update_positions();
  float value_at(float x) const;
  void move_to(float x);

  Sizes sizes_;
  float minimum_ = 0;
  float maximum_ = 100;
  float value_ = 0;
  float origin_ = 0;
  float reference_ = 0;
  float handle_px_ = 0;
  float origin_px_ = 0;
  float reference_px_ = 0;
  bool dragging_ = false;
  QWidget* track_;
  QWidget* fill_;
  QWidget* origin_marker_;
  QWidget* reference_marker_;
  QWidget* handle_;  // made last: drawn above the markers
};

}  // namespace lumidrex::ui
