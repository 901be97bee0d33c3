/*
 * Builds a fixed-size header row and gives it one of two looks through a style sheet and a "class"
 * property. The style number selects the corner radii for both looks; set_expanded() then switches
 * between them and changes the arrow. The header keeps no expanded flag of its own: it emits
 * clicked() and leaves it to its user to call set_expanded().
 */
#include "lumidrex/ui/ToolHeader.h"

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include "lumidrex/core/Log.h"

namespace lumidrex::ui {
namespace {

constexpr int kArrowSize = 10;
constexpr int kResetIconSize = 14;

// Corner radii: top-left/top-right share `top`, bottom-left/bottom-right share `bottom`.
QString radii(int top, int bottom) {
  if (top == 0 && bottom == 0) return QStringLiteral("border-radius: 0px;");
  return QStringLiteral(
             "border-top-left-radius: %1px; border-top-right-radius: %1px; "
             "border-bottom-left-radius: %2px; border-bottom-right-radius: %2px;")
      .arg(top)
      .arg(bottom);
}

// Both looks are in one sheet, told apart by class selectors that Qt matches against the "class"
// property. The background is used twice through %1, while %2 and %3 take the radii of the two
// looks.
QString style_sheet(const QString& expanded_radii, const QString& collapsed_radii) {
  const QString background = QStringLiteral(
      "background: qlineargradient( x1:0 y1:0, x2:0 y2:1, stop:0 rgb(69, 69, 69), stop:1 rgb(56, 56, 56));");
  return QStringLiteral(".toolHeadExpanded { %1 %2 } "
                        "QLabel {color: rgb(226, 226, 226); font-size: 13px; font: bold;} "
                        ".toolHeadCollapsed { %1 %3 } "
                        "QLabel {color: rgb(226, 226, 226); font-size: 13px; }")
      .arg(background, expanded_radii, collapsed_radii);
}

}  // namespace

QString tool_header_style(int style) {
  switch (style) {
    case 0: return style_sheet(radii(7, 0), radii(7, 0));
    case 1: return style_sheet(radii(0, 0), radii(0, 0));
    case 2: return style_sheet(radii(0, 0), radii(0, 7));
    // Expanded, just the top corners are rounded, so the lower edge meets the body squarely;
    // collapsed, all four are.
    case 3: return style_sheet(radii(7, 0), radii(7, 7));
    default: return {};
  }
}

ToolHeader::ToolHeader(const QString& title, int style)
    : QWidget(nullptr),
      style_(style),
      arrow_(new QLabel(this)),
      title_(new QLabel(title, this)),
      enable_(new QCheckBox(this)),
      reset_(new QPushButton(this)) {
  setFixedSize(kWidth, kHeight);
  enable_->setToolTip(QStringLiteral("Tool On/Off"));
  reset_->setToolTip(QStringLiteral("Reset tool settings to the defaults"));
  arrow_->setFixedSize(kArrowSize, kArrowSize);
  title_->setFixedSize(130, 16);
  enable_->setFixedSize(20, 20);
  reset_->setFixedSize(22, 22);
  reset_->setProperty("class", QStringLiteral("resetButton"));
  // An icon button: the programs' button rule (padding, border, round corners) would leave its
  // 22 pixels no room for the icon.
  reset_->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; border: none; background: transparent; } "
                                       "QPushButton:hover { background: rgba(255, 255, 255, 24); border-radius: 11px; }"));
  reset_->setIcon(QIcon(QStringLiteral(":/icons/controls/Reset.png")));
  reset_->setIconSize(QSize(kResetIconSize, kResetIconSize));
  // Gives the header its first look and arrow; with an invalid style it gets neither.
  set_expanded(true);

  // Centres a child vertically from its height, so the fixed sizes must be set before: the
  // 22-pixel reset button lands at y = 20 - 11 = 9.
  const auto place = [](QWidget* child, int x) { child->move(x, kHeight / 2 - child->height() / 2); };
  place(arrow_, 15);
  place(title_, 40);
  place(enable_, 205);
  // The title ends at 40 + 130 = 170 and the check box starts at 205, so the button fills 175 to
  // 197 between them.
  place(reset_, 175);
}

void ToolHeader::set_expanded(bool expanded) {
  const QString sheet = tool_header_style(style_);
  if (sheet.isEmpty()) {
    log_error(true, "[TOOL] Error: styling is invalid");
    return;
  }
  // Set before the style sheet, because applying the sheet makes Qt match the rules against this
  // property; the other way round, the header would keep its former look.
  setProperty("class", expanded ? QStringLiteral("toolHeadExpanded") : QStringLiteral("toolHeadCollapsed"));
  setStyleSheet(sheet);
  // QIcon picks the "@2x" image on high-density screens.
  const QIcon arrow(expanded ? QStringLiteral(":/icons/controls/ArrowDown.png")
                             : QStringLiteral(":/icons/controls/ArrowRight.png"));
  arrow_->setPixmap(arrow.pixmap(QSize(kArrowSize, kArrowSize), devicePixelRatio()));
}

void ToolHeader::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // Emitted on the press, for any mouse button. Labels pass their presses up, so the arrow and
  // title fold the tool too, while the check box and reset button keep the left clicks they
  // handle.
  emit clicked();
}

// A QWidget subclass has to draw PE_Widget itself for its style sheet background to appear;
// without this the gradient and rounded corners would be missing.
void ToolHeader::paintEvent(QPaintEvent*) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace lumidrex::ui
