#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

#include "lumidrex/ui/ElidedLabel.h"

namespace {

using lumidrex::ui::ElidedLabel;

const QString kReason = QStringLiteral(
    "Cannot open /home/colourist/.config/lumidrex/profile-server.json: No such file or directory");

// In a window narrower than the text: one line, cut in the middle so that its start and its end
// stay in view, the whole text in the tooltip; wide enough again, the whole text and no tooltip.
TEST(ElidedLabel, ShowsWhatItsWidthHoldsAndTheWholeTextAsTooltip) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* label = new ElidedLabel;
  layout->addWidget(label);
  label->set_text(kReason);
  window.setFixedWidth(260);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.width(), 260);  // the text did not widen the window
  EXPECT_EQ(label->full_text(), kReason);
  const QString shown = label->text();
  EXPECT_NE(shown, kReason);
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot open"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("directory"))) << shown.toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
  EXPECT_EQ(label->toolTip(), kReason);
  EXPECT_FALSE(label->wordWrap());
  EXPECT_EQ(label->height(), label->minimumSizeHint().height());

  const QMargins margins = layout->contentsMargins();
  window.setFixedWidth(label->sizeHint().width() + margins.left() + margins.right());
  QTest::qWait(20);
  EXPECT_EQ(label->text(), kReason);
  EXPECT_TRUE(label->toolTip().isEmpty());

  // A text of several lines stays on one.
  label->set_text(QStringLiteral("first line\nsecond line"));
  EXPECT_EQ(label->text(), QStringLiteral("first line second line"));
  EXPECT_EQ(label->full_text(), QStringLiteral("first line\nsecond line"));
}

}  // namespace
