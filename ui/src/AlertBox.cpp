#include "lumidrex/ui/AlertBox.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QIcon>
#include <QSpacerItem>
#include <algorithm>

namespace {
constexpr int kWidth = 500;
constexpr int kHeight = 220;  // the least height
}  // namespace

AlertBox::AlertBox() : QMessageBox(nullptr) {
  setStandardButtons(QMessageBox::Close);
  // The style's Close icon is dark, and lost on the dark background.
  button(QMessageBox::Close)->setIcon(QIcon(QStringLiteral(":/icons/controls/Close.png")));
  setMinimumSize(kWidth, 350);
  // A full-width spacer in a new last row keeps the box at least kWidth wide.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addItem(new QSpacerItem(kWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
}

void AlertBox::resizeEvent(QResizeEvent* event) {
  QMessageBox::resizeEvent(event);
  setFixedWidth(kWidth);
  // The texts wrap at that width; the box grows to show all of them.
  const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth) : sizeHint().height();
  setFixedHeight(std::max(kHeight, needed));
}
