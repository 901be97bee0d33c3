#pragma once
// The programs' error box: a message box of fixed size 500 x 220 with a Close button only.

#include <QMessageBox>

class AlertBox : public QMessageBox {
  Q_OBJECT

 public:
  // No parent; callers set text and informative text and show it modally.
  AlertBox();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
