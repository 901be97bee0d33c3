/*
 * Checks how a Tool collapses and expands, when it calls its hooks and how it treats a new full
 * height. RecordingTool overrides the two protected hooks and stores what reaches them, so the
 * tests can look at calls otherwise hidden in the widget. Header clicks are either simulated with
 * the mouse or invoked by slot name through the meta-object.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <tuple>
#include <vector>

#include "lumidrex/ui/Tool.h"
#include "lumidrex/ui/ToolHeader.h"

namespace lumidrex::ui {
namespace {

class RecordingTool : public Tool {
 public:
  using Tool::Tool;
  std::vector<std::tuple<bool, bool, bool>> value_actions;
  int resets = 0;

 protected:
  void on_value_action(bool a, bool b, bool c) override { value_actions.emplace_back(a, b, c); }
  void on_reset() override { ++resets; }
};

TEST(Tool, TwoHeaderClicksReturnToTheFirstHeightAndLook) {
  RecordingTool tool(QStringLiteral("Grain"), 3, 300);
  tool.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
  EXPECT_EQ(tool.height(), 300);
  EXPECT_TRUE(tool.is_expanded());
  // Kept as the reference image: one click must change the header's pixels and the second must
  // bring back exactly these.
  const QImage first = tool.header()->grab().toImage();

  QTest::mouseClick(tool.header(), Qt::LeftButton, {}, QPoint(100, 5));
  EXPECT_FALSE(tool.is_expanded());
  EXPECT_EQ(tool.height(), 40);
  EXPECT_EQ(tool.header()->property("class").toString(), "toolHeadCollapsed");
  EXPECT_NE(tool.header()->grab().toImage(), first);

  QTest::mouseClick(tool.header(), Qt::LeftButton, {}, QPoint(100, 5));
  EXPECT_TRUE(tool.is_expanded());
  EXPECT_EQ(tool.height(), 300);
  EXPECT_EQ(tool.header()->property("class").toString(), "toolHeadExpanded");
  EXPECT_EQ(tool.header()->grab().toImage(), first);
}

TEST(Tool, ValueActionCallsTheHookOnlyForRealChanges) {
  RecordingTool tool(QStringLiteral("Halation"), 0, 200);
  tool.handleValueAction();
  // A false first argument must not reach the hook, so these three calls leave two records.
  tool.handleValueAction(false);
  tool.handleValueAction(true, false, true);
  // An ASSERT, because the indexing below would run past the end of a shorter vector.
  ASSERT_EQ(tool.value_actions.size(), 2u);
  EXPECT_EQ(tool.value_actions[0], std::make_tuple(true, true, true));
  EXPECT_EQ(tool.value_actions[1], std::make_tuple(true, false, true));
  // Through the meta-object, as a connected signal would call it.
  ASSERT_TRUE(QMetaObject::invokeMethod(&tool, "handleValueAction"));
  EXPECT_EQ(tool.value_actions.size(), 3u);
}

TEST(Tool, ResetButtonCallsTheResetHook) {
  RecordingTool tool(QStringLiteral("Bloom"), 1, 120);
  tool.header()->reset_button()->click();
  EXPECT_EQ(tool.resets, 1);
}

TEST(Tool, FullHeightAppliesWhileExpanded) {
  RecordingTool tool(QStringLiteral("Vignette"), 2, 150);
  tool.set_full_height(220);
  EXPECT_EQ(tool.height(), 220);
  ASSERT_TRUE(QMetaObject::invokeMethod(&tool, "handleHeaderClicked"));
  // Set while collapsed, the new height must only be remembered: the tool stays at 40 and takes
  // 260 when it next expands.
  tool.set_full_height(260);
  EXPECT_EQ(tool.height(), 40);
  ASSERT_TRUE(QMetaObject::invokeMethod(&tool, "handleHeaderClicked"));
  EXPECT_EQ(tool.height(), 260);
}

}  // namespace
}  // namespace lumidrex::ui
