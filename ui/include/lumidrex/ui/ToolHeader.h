#pragma once
// Header of a collapsible tool panel: arrow, title, enable check box and reset button.

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace lumidrex::ui {

class ToolHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 250;
  static constexpr int kHeight = 40;

  // style: 0 to 3, the corner rounding of the expanded and collapsed looks (see tool_header_style).
  // An invalid style logs "[TOOL] Error: styling is invalid" and leaves the header unstyled.
  Q_INVOKABLE explicit ToolHeader(const QString& title = QStringLiteral("Tool header"), int style = 3);

  void set_expanded(bool expanded);

  int style_number() const { return style_; }
  QLabel* arrow_label() const { return arrow_; }
  QLabel* title_label() const { return title_; }
  QCheckBox* enable_box() const { return enable_; }
  QPushButton* reset_button() const { return reset_; }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int style_;
  QLabel* arrow_;
  QLabel* title_;
  QCheckBox* enable_;
  QPushButton* reset_;
};

// The header's style sheet for a style number, or an empty text for one outside 0 to 3.
QString tool_header_style(int style);

}  // namespace lumidrex::ui
