#include "lumidrex/ui/AlertBox.h"

#include <QGridLayout>
#include <QSpacerItem>

namespace {
constexpr int kWidth = 500;
constexpr int kHeight = 220;
}  // namespace

AlertBox::AlertBox() : QMessageBox(nullptr) {
  setStandardButtons(QMessageBox::Close);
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
  setFixedHeight(kHeight);
}
