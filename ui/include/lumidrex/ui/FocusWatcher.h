#pragma once
// Reports focus changes of the object it watches.

#include <QObject>

class FocusWatcher : public QObject {
  Q_OBJECT

 public:
  // Installs itself as event filter of parent when one is given; without one it watches nothing.
  Q_INVOKABLE explicit FocusWatcher(QObject* parent = nullptr);

 signals:
  void focusChanged(bool in);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
