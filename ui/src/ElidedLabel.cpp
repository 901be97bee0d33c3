/*
 * Keeps the whole text apart from the text QLabel displays, and cuts it anew when the text, width,
 * font or style changes. The size hints don't depend on the cut text, so cutting leaves them
 * unchanged. The hints and elide() count the same frame width.
 */
#include "lumidrex/ui/ElidedLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace lumidrex::ui {
namespace {

QString one_line(const QString& text) { return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::set_text(const QString& text) {
  full_text_ = text;
  elide();
}

int ElidedLabel::frame_width() const {
  const QMargins m = contentsMargins();
  return m.left() + m.right() + 2 * margin() + std::max(indent(), 0);
}

QSize ElidedLabel::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return {frame_width(), fontMetrics().height() + m.top() + m.bottom() + 2 * margin()};
}

QSize ElidedLabel::sizeHint() const {
  // Rounded up: an advance of 80.3 taken as 80 would leave too little room and cut a text that
  // should fit.
  const auto text = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(one_line(full_text_))));
  return minimumSizeHint() + QSize(text, 0);
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) elide();
}

void ElidedLabel::elide() {
  const QString line = one_line(full_text_);
  const QString shown = fontMetrics().elidedText(line, Qt::ElideMiddle, std::max(width() - frame_width(), 0));
  QLabel::setText(shown);
  // Compared with the flattened line, so a text with line breaks that fits gets no tooltip.
  setToolTip(shown == line ? QString() : full_text_);
}

}  // namespace lumidrex::ui
