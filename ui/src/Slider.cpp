/*
 * Keeps the value, origin and reference in range, turns them into pixel positions and places the
 * child widgets there. Setters and resizes run update_positions() before relayout(), because
 * relayout() reads the stored pixels rather than the values. Mouse input goes the other way, from
 * a pixel through value_at() to set_value(). The setters emit nothing; the signals come from the
 * mouse and key handlers, so code can set a value without causing a report.
 */
#include "lumidrex/ui/Slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace lumidrex::ui {
namespace {

QWidget* make_part(QWidget* parent, const char* name) {
  auto* part = new QWidget(parent);
  part->setObjectName(QString::fromLatin1(name));
  // A plain QWidget paints no style sheet background without this attribute.
  part->setAttribute(Qt::WA_StyledBackground);
  // Lets presses on the handle or track reach the slider itself, with positions in its own
  // coordinates.
  part->setAttribute(Qt::WA_TransparentForMouseEvents);
  return part;
}

// Qt doesn't match style sheet rules again when a property changes, so the handle is unpolished
// and polished to pick up its active colour. The early return spares that work when nothing
// changes; a property not yet set reads as false.
void set_active(QWidget* handle, bool active) {
  if (handle->property("active").toBool() == active) return;
  handle->setProperty("active", active);
  handle->style()->unpolish(handle);
  handle->style()->polish(handle);
}

}  // namespace

Slider::Slider(QWidget* parent) : Slider(0, 100, 0, parent) {}

// Reversed bounds are swapped, since std::clamp needs the lower one first. The origin and
// reference start at the minimum, which relies on minimum_ being declared before them.
Slider::Slider(float minimum, float maximum, float value, QWidget* parent)
    : QWidget(parent),
      minimum_(std::min(minimum, maximum)),
      maximum_(std::max(minimum, maximum)),
      origin_(minimum_),
      reference_(minimum_),
      track_(make_part(this, "track")),
      fill_(make_part(this, "fill")),
      origin_marker_(make_part(this, "originMarker")),
      reference_marker_(make_part(this, "referenceMarker")),
      handle_(make_part(this, "handle")) {
  setFocusPolicy(Qt::StrongFocus);
  set_sizes(sizes_);
  set_value(value);
}

void Slider::set_range(float minimum, float maximum) {
  minimum_ = std::min(minimum, maximum);
  maximum_ = std::max(minimum, maximum);
  origin_ = std::clamp(origin_, minimum_, maximum_);
  reference_ = std::clamp(reference_, minimum_, maximum_);
  // Clamps the old value to the new range and moves all the parts, including the origin and
  // reference clamped above.
  set_value(value_);
}

void Slider::set_value(float value) {
  value_ = std::clamp(value, minimum_, maximum_);
  update_positions();
  relayout();
}

void Slider::set_origin(float value) {
  origin_ = std::clamp(value, minimum_, maximum_);
  update_positions();
  relayout();
}

void Slider::set_reference(float value) {
  reference_ = std::clamp(value, minimum_, maximum_);
  update_positions();
  relayout();
}

void Slider::set_sizes(const Sizes& sizes) {
  sizes_ = sizes;
  track_->resize(track_->width(), sizes_.track_height);
  fill_->resize(fill_->width(), sizes_.fill_height);
  handle_->resize(sizes_.handle_size, sizes_.handle_size);
  origin_marker_->resize(sizes_.origin_size, sizes_.origin_size);
  reference_marker_->resize(sizes_.reference_width, sizes_.reference_height);
  // The radii are half the sizes in whole pixels: a handle of 16 gets 8 and so becomes a circle.
  setStyleSheet(QStringLiteral("#track { background: #1F1F1F; border-radius: %1px; }"
                               "#fill { background: #7D94B0; border-radius: %2px; }"
                               "#handle { background: #C8C8C8; border-radius: %3px; }"
                               "#handle[active=true] { background: #FFFFFF; }"
                               "#originMarker { background: #A2A2A2; border-radius: %4px; }"
                               "#referenceMarker { background: #E7E7E7; }")
                    .arg(sizes_.track_height / 2)
                    .arg(sizes_.fill_height / 2)
                    .arg(sizes_.handle_size / 2)
                    .arg(sizes_.origin_size / 2));
  update_positions();
  relayout();
}

float Slider::position(float value) const {
  // An empty range would divide by zero below.
  if (maximum_ == minimum_) return 0;
  const float x = std::clamp(value, minimum_, maximum_);
  const float track_length = static_cast<float>(std::max(0, width() - 2 * sizes_.margin));
  // With a width of 220, margins of 10 and a range of 0 to 100, the track is 200 pixels long and
  // 25 lies at 50. update_positions() adds the margin, which puts the handle's centre at 60.
  return (x - minimum_) * track_length / (maximum_ - minimum_);
}

QSize Slider::sizeHint() const {
  return {200, std::max(sizes_.handle_size, sizes_.reference_height) + 4};
}

void Slider::update_positions() {
  const auto margin = static_cast<float>(sizes_.margin);
  handle_px_ = position(value_) + margin;
  origin_px_ = position(origin_) + margin;
  reference_px_ = position(reference_) + margin;
}

void Slider::relayout() {
  const int c = height() / 2;
  const auto cut = [](float v) { return static_cast<int>(v); };
  track_->setGeometry(sizes_.margin, c - sizes_.track_height / 2, std::max(0, width() - 2 * sizes_.margin),
                      sizes_.track_height);
  // Each layout drops the highlight; move_to() sets it again during a drag.
  set_active(handle_, false);
  handle_->update();
  // The fill runs from the smaller position, so it also works with the handle left of the origin:
  // an origin at 110 and a handle at 60 give a fill from 60, 50 pixels wide.
  fill_->setGeometry(cut(std::min(origin_px_, handle_px_)), c - sizes_.fill_height / 2,
                     cut(std::fabs(origin_px_ - handle_px_)), sizes_.fill_height);
  handle_->move(cut(handle_px_ - sizes_.handle_size / 2), c - sizes_.handle_size / 2);
  reference_marker_->move(cut(reference_px_ - sizes_.reference_width / 2), c - sizes_.reference_height / 2);
  // Compared in pixels, so the marker is also hidden when the track has no length and all
  // positions coincide.
  reference_marker_->setVisible(origin_px_ != reference_px_);
  origin_marker_->move(cut(origin_px_ - sizes_.origin_size / 2), c - sizes_.origin_size / 2);
}

void Slider::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update_positions();
  relayout();
}

// The inverse of position() plus the margin: in a 220-pixel widget with a range of 0 to 100, x =
// 60 gives (60 - 10) * 100 / 200 = 25. A press in a margin clamps to the nearer end.
float Slider::value_at(float x) const {
  const int track_length = width() - 2 * sizes_.margin;
  if (track_length <= 0 || maximum_ == minimum_) return minimum_;
  const float v = minimum_ + (x - sizes_.margin) * (maximum_ - minimum_) / static_cast<float>(track_length);
  return std::clamp(v, minimum_, maximum_);
}

void Slider::move_to(float x) {
  set_value(value_at(x));
  // Must follow set_value(), whose relayout() clears the highlight.
  set_active(handle_, true);
  emit sliderMoved();
}

void Slider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The press already moves the handle, so a click without any movement emits sliderMoved and then
  // sliderReleased.
  dragging_ = true;
  move_to(static_cast<float>(event->position().x()));
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  move_to(static_cast<float>(event->position().x()));
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button doesn't end the drag.
  if (!dragging_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  dragging_ = false;
  set_active(handle_, false);
  emit sliderReleased();
}

void Slider::keyPressEvent(QKeyEvent* event) {
  // A hundredth of the range, so 1 for 0 to 100.
  const float step = (maximum_ - minimum_) / 100;
  float target = value_;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: target -= step; break;
    case Qt::Key_Right:
    case Qt::Key_Up: target += step; break;
    default: return QWidget::keyPressEvent(event);
  }
  const float before = value_;
  set_value(target);
  // At an end of the range clamping leaves the value as it was, and no signal is emitted.
  if (value_ != before) emit valueChanged();
}

}  // namespace lumidrex::ui
