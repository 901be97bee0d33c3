/*
 * Keeps a slider and a line edit in step, with the slider holding the value. Each handler first
 * brings the edit's text up to date from the slider and then calls report(), which compares the
 * value with the last reported one. Slider's setters emit nothing, so writing to it from here
 * causes no loop of signals.
 */
#include "lumidrex/ui/SliderTextInput.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <algorithm>

#include "lumidrex/ui/Slider.h"

namespace lumidrex::ui {

// The limits are read back from the slider, which swaps reversed bounds. That needs slider_ to be
// declared before them.
SliderTextInput::SliderTextInput(float minimum, float maximum, float value, QWidget* parent)
    : QWidget(parent),
      slider_(new Slider(minimum, maximum, value, this)),
      edit_(new QLineEdit(this)),
      minimum_(slider_->minimum()),
      maximum_(slider_->maximum()),
      last_reported_(slider_->value()) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(slider_, 1);
  layout->addWidget(edit_);
  edit_->setFixedWidth(80);
  show_slider_value();
  connect(slider_, &Slider::sliderMoved, this, &SliderTextInput::handleSliderMoved);
  connect(slider_, &Slider::sliderReleased, this, &SliderTextInput::handleSliderReleased);
  connect(slider_, &Slider::valueChanged, this, &SliderTextInput::handleSliderChange);
  connect(edit_, &QLineEdit::editingFinished, this, &SliderTextInput::handleEditChange);
}

// The edit reports editingFinished when it loses the focus while its parent is destroyed:
// by then this object is no SliderTextInput any more.
SliderTextInput::~SliderTextInput() { edit_->disconnect(this); }

float SliderTextInput::value() const { return slider_->value(); }

void SliderTextInput::set_value(float value) {
  slider_->set_value(value);
  // Makes this value the new base, so the next report counts as changed only if the user moves
  // away from it.
  last_reported_ = slider_->value();
  show_slider_value();
}

void SliderTextInput::handleSliderMoved() {
  show_slider_value();
  report(false);
}

void SliderTextInput::handleSliderReleased() {
  show_slider_value();
  // The last move has usually reported the value already: a click at 40 gives (true, false) from
  // the press and (false, true) from the release.
  report(true);
}

void SliderTextInput::handleSliderChange() {
  show_slider_value();
  report(true);
}

void SliderTextInput::handleEditChange() {
  bool ok = false;
  // toFloat() reads the C locale's format, so "2.5" is accepted while "2,5" and an empty text are
  // not.
  const float typed = edit_->text().trimmed().toFloat(&ok);
  // Text that is no number leaves the value as it was.
  if (ok) slider_->set_value(std::clamp(typed, minimum_, maximum_));
  show_slider_value();
  report(true);
}

void SliderTextInput::show_slider_value() { edit_->setText(QString::number(slider_->value(), 'f', 2)); }

void SliderTextInput::report(bool undo) {
  const float current = slider_->value();
  const bool changed = current != last_reported_;
  // Stored before the signal, so a slot that calls set_value() isn't overwritten afterwards.
  last_reported_ = current;
  emit valueAction(changed, undo);
}

}  // namespace lumidrex::ui
