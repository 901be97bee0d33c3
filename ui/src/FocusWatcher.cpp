/*
 * Turns the parent's FocusIn and FocusOut events into focusChanged signals and passes events on
 * without consuming them.
 */
#include "lumidrex/ui/FocusWatcher.h"

#include <QEvent>

FocusWatcher::FocusWatcher(QObject* parent) : QObject(parent) {
  if (parent) parent->installEventFilter(this);
}

bool FocusWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) emit focusChanged(true);
  else if (event->type() == QEvent::FocusOut) emit focusChanged(false);
  return QObject::eventFilter(watched, event);
}
