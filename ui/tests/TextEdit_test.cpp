/*
 * Checks when a TextEdit enters and leaves its edit mode and which signals it sends. A double
 * click or begin_edit() starts editing; Enter, or the remove-focus command while the widget has
 * the focus, ends it and sends textEditedByEnterKey.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "lumidrex/ui/TextEdit.h"

namespace lumidrex::ui {
namespace {

class TextEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit.setText(QStringLiteral("42"));
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
  }
  TextEdit edit;
  // The spies connect to the edit, so they must be declared after it.
  QSignalSpy enter{&edit, &TextEdit::textEditedByEnterKey};
  QSignalSpy arrows{&edit, &TextEdit::textEditedByArrowKeys};
};

TEST_F(TextEditTest, WithoutFocusTheRemoveFocusCommandIsIgnored) {
  edit.begin_edit();
  // Leaves the widget in edit mode but without the focus, the state in which the command must
  // change nothing.
  edit.clearFocus();
  ASSERT_FALSE(edit.hasFocus());
  edit.handle_RemoveFocus_Command();
  EXPECT_EQ(enter.size(), 0);
  EXPECT_TRUE(edit.is_editing());
  EXPECT_FALSE(edit.isReadOnly());
}

TEST_F(TextEditTest, WithFocusTheCommandLeavesEditMode) {
  edit.setFocus();
  QTest::mouseDClick(&edit, Qt::LeftButton);
  ASSERT_TRUE(edit.is_editing());
  EXPECT_FALSE(edit.isReadOnly());
  EXPECT_TRUE(edit.hasSelectedText());
  edit.handle_RemoveFocus_Command();
  // The command reports the end of the edit with the same signal as the Enter key.
  EXPECT_EQ(enter.size(), 1);
  EXPECT_FALSE(edit.is_editing());
  EXPECT_TRUE(edit.isReadOnly());
  EXPECT_FALSE(edit.hasSelectedText());
  EXPECT_EQ(edit.styleSheet(), "QLineEdit {border-width: 0px;}");
}

TEST_F(TextEditTest, EnterAndArrowKeys) {
  edit.setFocus();
  edit.begin_edit();
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.text(), "43");
  QTest::keyClick(&edit, Qt::Key_Down);
  QTest::keyClick(&edit, Qt::Key_Down);
  EXPECT_EQ(edit.text(), "41");
  // One step up and two down lead from 42 over 43 and 42 to 41, with a signal for each key.
  EXPECT_EQ(arrows.size(), 3);
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(enter.size(), 1);
  EXPECT_TRUE(edit.isReadOnly());
  QTest::keyClick(&edit, Qt::Key_Up);  // not editing: arrows do nothing
  EXPECT_EQ(edit.text(), "41");
}

}  // namespace
}  // namespace lumidrex::ui
