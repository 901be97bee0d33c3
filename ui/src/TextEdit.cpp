/*
 * Switches a line edit between an idle, read-only state and an open one. begin_edit() and
 * handle_RemoveFocus_Command() change the flag, the read-only state and the style sheet together,
 * so these have to stay in step. Keys without a special meaning here go on to QLineEdit.
 */
#include "lumidrex/ui/TextEdit.h"

#include <QKeyEvent>

namespace lumidrex::ui {
namespace {
const QString kIdleSheet = QStringLiteral("QLineEdit {border-width: 0px;}");
}  // namespace

TextEdit::TextEdit(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setStyleSheet(kIdleSheet);
}

void TextEdit::begin_edit() {
  editing_ = true;
  setReadOnly(false);
  setStyleSheet(QString());
  selectAll();
}

void TextEdit::handle_RemoveFocus_Command() {
  if (!hasFocus()) return;
  // Emitted before the state changes, so slots still see is_editing() as it was.
  emit textEditedByEnterKey();
  setStyleSheet(kIdleSheet);
  deselect();
  editing_ = false;
  setReadOnly(true);
}

void TextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base class selects a word on a double click; begin_edit() then widens that to the whole
  // text.
  QLineEdit::mouseDoubleClickEvent(event);
  begin_edit();
}

void TextEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      handle_RemoveFocus_Command();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      bool ok = false;
      const double v = text().toDouble(&ok);
      // Outside edit mode, or with text that is no number, the key goes to QLineEdit.
      if (!editing_ || !ok) break;
      setText(QString::number(v + (event->key() == Qt::Key_Up ? 1 : -1)));
      emit textEditedByArrowKeys();
      return;
    }
    default: break;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace lumidrex::ui
