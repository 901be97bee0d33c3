#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QTimer>

#include "lumidrex/ui/AlertBox.h"

namespace {

const QString kLongText = QStringLiteral(
    "To generate a LUT,  please select the color space of the timeline or the Camera Profile in the Input "
    "section,  and check if a Film Profile is selected. ").repeated(6);

TEST(AlertBox, IsFiveHundredByTwoHundredTwentyOnceShown) {
  for (const QString& info : {QString(), QStringLiteral("Short"), kLongText}) {
    AlertBox box;
    box.setText(QStringLiteral("Lumidrex CubeForge error"));
    box.setInformativeText(info);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.size(), QSize(500, 220)) << info.size();
    box.resize(900, 700);  // a later resize is undone too
    EXPECT_EQ(box.size(), QSize(500, 220));
    EXPECT_EQ(box.parent(), nullptr);
  }
}

TEST(AlertBox, CloseIsTheOnlyButtonAndEndsTheModalLoop) {
  AlertBox box;
  box.setText(QStringLiteral("StockSync Error"));
  EXPECT_EQ(box.standardButtons(), QMessageBox::Close);
  ASSERT_EQ(box.buttons().size(), 1);
  // Press Close once the modal loop runs; a second timer ends the loop should that fail.
  QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Close)->click(); });
  QTimer::singleShot(5000, &box, [&box] { box.done(-7); });
  EXPECT_EQ(box.exec(), QMessageBox::Close);
}

}  // namespace
