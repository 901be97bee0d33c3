#pragma once
// A read-only line edit that a double click opens for editing; Enter (or the remove-focus
// command) closes it again; Up and Down step a numeric text by one.

#include <QLineEdit>

namespace lumidrex::ui {

class TextEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TextEdit(QWidget* parent = nullptr);

  bool is_editing() const { return editing_; }
  void begin_edit();

 signals:
  void textEditedByArrowKeys();
  void textEditedByEnterKey();

 public slots:
  // With the keyboard focus: emits textEditedByEnterKey and leaves edit mode; else nothing.
  void handle_RemoveFocus_Command();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool editing_ = false;
};

}  // namespace lumidrex::ui
