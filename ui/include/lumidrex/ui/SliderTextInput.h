#pragma once
// A Slider with a line edit showing its value; every change is reported as one valueAction.

#include <QWidget>

class QLineEdit;

namespace lumidrex::ui {

class Slider;

class SliderTextInput : public QWidget {
  Q_OBJECT

 public:
  SliderTextInput(float minimum, float maximum, float value, QWidget* parent = nullptr);
  ~SliderTextInput() override;

  Slider* slider() const { return slider_; }
  QLineEdit* edit() const { return edit_; }
  float value() const;
  // Sets slider and edit without reporting.
  void set_value(float value);

 signals:
  // changed: the value differs from the last reported one; undo: the change ends a gesture.
  void valueAction(bool changed, bool undo);

 private slots:
  void handleSliderMoved();
  void handleSliderReleased();
  void handleSliderChange();
  void handleEditChange();

 private:
  void show_slider_value();
  void report(bool undo);

  Slider* slider_;
  QLineEdit* edit_;
  float minimum_;
  float maximum_;
  float last_reported_;
};

}  // namespace lumidrex::ui
