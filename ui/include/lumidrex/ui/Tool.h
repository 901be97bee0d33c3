#pragma once
// A collapsible tool panel: a ToolHeader above a body; a click on the header folds the body.

#include <QWidget>

namespace lumidrex::ui {

class ToolHeader;

class Tool : public QWidget {
  Q_OBJECT

 public:
  // full_height: the tool's height when expanded (at least the header's height).
  Tool(const QString& title, int style, int full_height, QWidget* parent = nullptr);

  ToolHeader* header() const { return header_; }
  // Where the tool's controls go, below the header.
  QWidget* body() const { return body_; }
  bool is_expanded() const { return expanded_; }
  int full_height() const { return full_height_; }
  void set_full_height(int height);

 public slots:
  void handleValueAction(bool reallyChanged = true, bool saveForUndo = true, bool deselectPreset = true);

 protected slots:
  void handleReset();

 protected:
  // Called for every value action that really changed something.
  virtual void on_value_action(bool really_changed, bool save_for_undo, bool deselect_preset);
  // Called when the header's reset button is pressed.
  virtual void on_reset();

 private slots:
  void handleHeaderClicked();

 private:
  void apply_height();

  ToolHeader* header_;
  QWidget* body_;
  int full_height_;
  bool expanded_ = true;
};

}  // namespace lumidrex::ui
