/*
 * Checks that a FocusWatcher reports the focus changes of its parent as focusChanged(bool) and
 * lets the events pass, that it stays silent without a parent, and that it can be created by type
 * name. Focus events need an active window, so the tests that move the focus wait for activation
 * first.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "lumidrex/ui/FocusWatcher.h"

namespace {

// Counts the focus events that reach it; filters run latest-installed first.
class FocusCounter : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) ++count;
    // False passes the event on to the next filter and to the widget.
    return false;
  }
};

TEST(FocusWatcher, ReportsFocusInAndOutWithoutTakingTheEvents) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* first = new QLineEdit(&window);
  auto* second = new QLineEdit(&window);
  layout->addWidget(first);
  layout->addWidget(second);
  FocusCounter counter;
  // Installed before the watcher, so it runs after it: if the watcher kept an event, the count
  // would stay too low.
  first->installEventFilter(&counter);
  auto* watcher = new FocusWatcher(first);
  QSignalSpy spy(watcher, &FocusWatcher::focusChanged);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Puts the focus elsewhere so that first->setFocus() is a real change. The signals and counts
  // from showing the window are dropped afterwards.
  second->setFocus();
  spy.clear();
  counter.count = 0;

  first->setFocus();
  ASSERT_EQ(spy.size(), 1);
  EXPECT_TRUE(spy.at(0).at(0).toBool());
  EXPECT_TRUE(first->hasFocus());
  second->setFocus();
  ASSERT_EQ(spy.size(), 2);
  EXPECT_FALSE(spy.at(1).at(0).toBool());
  EXPECT_EQ(counter.count, 2);  // the watcher passed both events on
}

TEST(FocusWatcher, WithoutParentWatchesNothing) {
  QLineEdit edit;
  FocusWatcher watcher;
  QSignalSpy spy(&watcher, &FocusWatcher::focusChanged);
  edit.show();
  edit.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
  edit.setFocus();
  edit.clearFocus();
  EXPECT_EQ(spy.size(), 0);
  EXPECT_EQ(watcher.parent(), nullptr);
}

TEST(FocusWatcher, CreatedByTypeThroughTheMetaTypeRegistry) {
  const QMetaType type = QMetaType::fromName("FocusWatcher");
  ASSERT_TRUE(type.isValid());
  void* object = type.create();
  ASSERT_NE(object, nullptr);
  EXPECT_STREQ(static_cast<QObject*>(object)->metaObject()->className(), "FocusWatcher");
  // create() gives an object that the caller owns, and the same meta type has to destroy it.
  type.destroy(object);
}

}  // namespace
