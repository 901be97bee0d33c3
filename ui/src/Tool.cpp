/*
 * Stacks a header on a body and folds by changing the tool's own fixed height; the body isn't
 * hidden but clipped by its parent. Header clicks toggle the state, while resets and value actions
 * go to virtual methods that do nothing unless a subclass overrides them.
 */
#include "lumidrex/ui/Tool.h"

#include <QPushButton>
#include <algorithm>

#include "lumidrex/ui/ToolHeader.h"

namespace lumidrex::ui {

Tool::Tool(const QString& title, int style, int full_height, QWidget* parent)
    : QWidget(parent), header_(new ToolHeader(title, style)), body_(new QWidget(this)), full_height_(full_height) {
  // The header is built without a parent; this gives it an owner and places it inside the tool.
  header_->setParent(this);
  header_->move(0, 0);
  setFixedWidth(header_->width());
  body_->setGeometry(0, header_->height(), header_->width(), std::max(0, full_height_ - header_->height()));
  connect(header_, &ToolHeader::clicked, this, &Tool::handleHeaderClicked);
  connect(header_->reset_button(), &QPushButton::clicked, this, &Tool::handleReset);
  apply_height();
}

void Tool::set_full_height(int height) {
  full_height_ = height;
  // With a 40-pixel header, a full height of 200 leaves 160 for the body; one below 40 leaves 0.
  body_->resize(body_->width(), std::max(0, full_height_ - header_->height()));
  apply_height();
}

void Tool::handleValueAction(bool reallyChanged, bool saveForUndo, bool deselectPreset) {
  if (reallyChanged) on_value_action(reallyChanged, saveForUndo, deselectPreset);
}

void Tool::handleHeaderClicked() {
  expanded_ = !expanded_;
  apply_height();
  header_->set_expanded(expanded_);
}

void Tool::handleReset() { on_reset(); }

void Tool::on_value_action(bool, bool, bool) {}

void Tool::on_reset() {}

void Tool::apply_height() { setFixedHeight(expanded_ ? full_height_ : header_->height()); }

}  // namespace lumidrex::ui
