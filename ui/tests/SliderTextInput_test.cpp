/*
 * Drives a SliderTextInput through its edit and its slider and compares the valueAction signals it
 * sends. The first flag is true when the value changed; the second is false while the mouse is
 * held and true for Enter, a key step or a release, which end an action. The fixture activates the
 * widget before each test, because typed keys need the focus.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "lumidrex/ui/Slider.h"
#include "lumidrex/ui/SliderTextInput.h"

namespace lumidrex::ui {
namespace {

using Action = std::pair<bool, bool>;

// Turns the recorded signals into pairs in the order they were sent, so that one comparison checks
// their number, order and flags.
std::vector<Action> actions(const QSignalSpy& spy) {
  std::vector<Action> out;
  for (const auto& args : spy) out.emplace_back(args.at(0).toBool(), args.at(1).toBool());
  return out;
}

class SliderTextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input.resize(320, 30);
    input.show();
    input.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&input));
  }
  // Types into the edit and presses Enter.
  void type(const QString& text) {
    input.edit()->setFocus();
    // The typed text must replace the old one; otherwise "150" would be inserted into "50.00".
    input.edit()->selectAll();
    QTest::keyClicks(input.edit(), text);
    QTest::keyClick(input.edit(), Qt::Key_Return);
  }
  QPoint handle_point() const {
    const Slider* s = input.slider();
    // In the slider's own coordinates, which the mouse functions of QTest expect, with the
    // position cut to a whole pixel.
    return {static_cast<int>(s->handle_position()), s->height() / 2};
  }

  // Must stay before the spy: members are built in order, and the spy connects to this one.
  SliderTextInput input{0, 100, 50};
  QSignalSpy spy{&input, &SliderTextInput::valueAction};
};

TEST_F(SliderTextInputTest, TypedValuesAreClampedAndReportedOnce) {
  EXPECT_EQ(input.edit()->text(), "50.00");
  type(QStringLiteral("150"));
  EXPECT_EQ(input.slider()->value(), 100.0f);
  EXPECT_EQ(input.edit()->text(), "100.00");
  // 150 is cut to 100, which still differs from 50: one signal, with both flags set.
  EXPECT_EQ(actions(spy), (std::vector<Action>{{true, true}}));

  spy.clear();
  type(QStringLiteral("-20"));
  EXPECT_EQ(input.slider()->value(), 0.0f);
  EXPECT_EQ(actions(spy), (std::vector<Action>{{true, true}}));

  spy.clear();
  type(QStringLiteral("12.5"));
  EXPECT_EQ(input.slider()->value(), 12.5f);
  EXPECT_EQ(input.edit()->text(), "12.50");
  EXPECT_EQ(actions(spy), (std::vector<Action>{{true, true}}));
}

TEST_F(SliderTextInputTest, TextThatIsNoNumberKeepsTheValue) {
  type(QStringLiteral("abc"));
  EXPECT_EQ(input.slider()->value(), 50.0f);
  EXPECT_EQ(input.edit()->text(), "50.00");
  // Enter ends the action even though nothing changed.
  EXPECT_EQ(actions(spy), (std::vector<Action>{{false, true}}));
}

TEST_F(SliderTextInputTest, MovingWithoutChangeReportsNoChangeWithoutUndo) {
  // A press exactly on the handle stands for the value it already has, so the first flag stays
  // false.
  QTest::mousePress(input.slider(), Qt::LeftButton, {}, handle_point());
  EXPECT_EQ(input.slider()->value(), 50.0f);
  EXPECT_EQ(actions(spy), (std::vector<Action>{{false, false}}));
  QTest::mouseRelease(input.slider(), Qt::LeftButton, {}, handle_point());
  EXPECT_EQ(actions(spy), (std::vector<Action>{{false, false}, {false, true}}));
}

TEST_F(SliderTextInputTest, DragThenReleaseAndKeys) {
  // Taken once, because the handle moves with the drag and handle_point() would then give another
  // point.
  const QPoint start = handle_point();
  QTest::mousePress(input.slider(), Qt::LeftButton, {}, start);
  QTest::mouseMove(input.slider(), start - QPoint(20, 0));
  QTest::mouseRelease(input.slider(), Qt::LeftButton, {}, start - QPoint(20, 0));
  EXPECT_LT(input.slider()->value(), 50.0f);
  EXPECT_EQ(input.edit()->text(), QString::number(input.slider()->value(), 'f', 2));
  // One signal each for the press on the handle, the move by 20 pixels and the release; only the
  // move changes the value.
  EXPECT_EQ(actions(spy), (std::vector<Action>{{false, false}, {true, false}, {false, true}}));

  spy.clear();
  input.slider()->setFocus();
  QTest::keyClick(input.slider(), Qt::Key_Right);
  EXPECT_EQ(actions(spy), (std::vector<Action>{{true, true}}));
}

}  // namespace
}  // namespace lumidrex::ui
