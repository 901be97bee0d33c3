#pragma once
// The programs' error box: a message box 500 pixels wide, at least 220 high and as high as its
// wrapped texts need, with a Close button only.

#include <QMessageBox>

class AlertBox : public QMessageBox {
  Q_OBJECT

 public:
  // No parent; callers set text and informative text and show it modally.
  AlertBox();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
