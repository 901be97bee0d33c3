#pragma once
// A one-line label that shows as much of its text as its width holds, cut in the middle with
// "…", and the whole text as its tooltip while it is cut.

#include <QLabel>

namespace lumidrex::ui {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // The whole text; text() is what the width shows of it.
  void set_text(const QString& text);
  const QString& full_text() const { return full_text_; }

  // One line high and asking for no width: a long text never widens or heightens its layout.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void elide();
  // The label's width that is no text: contents margins, margins and indent.
  int frame_width() const;

  QString full_text_;
};

}  // namespace lumidrex::ui
