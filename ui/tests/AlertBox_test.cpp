/*
 * Shows real alert boxes and measures them: their size for texts of different length, the
 * brightness of the Close icon, and how Close ends exec(). The two tests that measure wait until
 * the box is exposed, because layout and painting are settled only then. The modal test starts its
 * timers before exec(), so that they fire from inside the loop it blocks on.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "LightPixels.h"
#include "lumidrex/ui/AlertBox.h"

namespace {

using lumidrex::ui::test::light_pixels;

// Six copies, so that the text needs many lines at a width of 500 pixels.
const QString kLongText = QStringLiteral(
    "To generate a LUT,  please select the color space of the timeline or the Camera Profile in the Input "
    "section,  and check if a Film Profile is selected. ").repeated(6);

// A write failure with a long path: the reason at its end must stay readable.
const QString kLongPath = QStringLiteral(
    "Lumidrex error: Cannot write /tmp/cubeforge-export-123456-7890123456/exports/of/the/colourist/with/a/long/"
    "folder/name/Lumidrex-Rec.709-Color_Negative_200-33.cube: No such file or directory");

// Finds the label by the object name QMessageBox gives it. QMessageBox makes this label only for a
// text that is not empty, so the result can be null.
QLabel* informative_label(AlertBox& box) {
  return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
}

TEST(AlertBox, IsFiveHundredWideAndTallEnoughForItsWrappedText) {
  for (const QString& info : {QString(), QStringLiteral("Short"), kLongText, kLongPath}) {
    SCOPED_TRACE(info.toStdString());
    AlertBox box;
    box.setText(QStringLiteral("Lumidrex CubeForge error"));
    box.setInformativeText(info);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.width(), 500);
    EXPECT_GE(box.height(), 220);
    // The empty text and "Short" (5 characters) need no extra room, so the box keeps exactly its
    // least height.
    if (info.size() < 10) {
      EXPECT_EQ(box.height(), 220);
    }
    // The whole text is inside the box, above the buttons: nothing is cut off.
    QLabel* label = informative_label(box);
    // The label must exist exactly when there is a text. The assertion also guards the uses of the
    // pointer below.
    ASSERT_EQ(label != nullptr, !info.isEmpty());
    if (!label) continue;
    const QRect text = label->geometry();
    EXPECT_TRUE(box.rect().contains(text)) << text.x() << "," << text.y() << " " << text.width() << "x" << text.height();
    // The height of wrapped text depends on its width, so the need is asked for the width the
    // layout gave. A lower label would lose its last lines.
    EXPECT_GE(text.height(), label->heightForWidth(text.width()));
    // Guards the width: a long path has few places to wrap, and a piece wider than the label would
    // be cut.
    EXPECT_LE(label->minimumSizeHint().width(), text.width());
    // The label's geometry is in box coordinates already; the button's corner must be mapped to
    // them before the two can be compared.
    EXPECT_LT(text.bottom(), box.button(QMessageBox::Close)->mapTo(&box, QPoint(0, 0)).y());
    const QSize shown = box.size();
    box.resize(900, 700);  // a later resize is undone too
    EXPECT_EQ(box.size(), shown);
    EXPECT_EQ(box.parent(), nullptr);
  }
}

TEST(AlertBox, TheCloseIconIsLightOnTheDarkBox) {
  AlertBox box;
  box.setText(QStringLiteral("Lumidrex CubeForge error"));
  box.setInformativeText(QStringLiteral("Short"));
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QAbstractButton* close = box.button(QMessageBox::Close);
  const QImage button = box.grab(QRect(close->mapTo(&box, QPoint(0, 0)), close->size())).toImage();
  EXPECT_LE(qGray(box.grab().toImage().pixel(2, 2)), 69);  // the dark background
  EXPECT_GE(light_pixels(button), 10);
}

TEST(AlertBox, CloseIsTheOnlyButtonAndEndsTheModalLoop) {
  AlertBox box;
  box.setText(QStringLiteral("StockSync Error"));
  EXPECT_EQ(box.standardButtons(), QMessageBox::Close);
  ASSERT_EQ(box.buttons().size(), 1);
  // Press Close once the modal loop runs; a second timer ends the loop should that fail.
  QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Close)->click(); });
  // No button has the value -7, so a Close that does not work fails the check below instead of
  // hanging the run. With the box as context, the timer is dropped when the box is destroyed.
  QTimer::singleShot(5000, &box, [&box] { box.done(-7); });
  EXPECT_EQ(box.exec(), QMessageBox::Close);
}

}  // namespace
