// StockSync's windows, driven by records pushed on a store of their own (offscreen).
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>

#include "Recorder.h"
#include "lumidrex/stocksync/FetcherWidget.h"
#include "lumidrex/stocksync/TestHooks.h"
#include "lumidrex/testing/ContainerEnv.h"
#include "lumidrex/testing/Wait.h"
#include "lumidrex/updater/Settings.h"

namespace lumidrex::stocksync {
namespace {

using platform::fetcher::profile_info_t;
using platform::fetcher::progress_t;
using platform::fetcher::state;

// Limit of a wait for the window: the project's, since a loaded machine delays the timers.
constexpr int kWaitMs = static_cast<int>(std::chrono::milliseconds(test::kWaitLimit).count());

// Handles the queued deliveries for a while.
void settle(int ms = 20) { QTest::qWait(ms); }

// Every modal box: its main and informative text; closed at once.
class AppWidgetBoxes : public ::testing::Test {
 protected:
  // Records each box as "text|informative text" and schedules its end. The zero timer cannot fire
  // before the box runs its event loop, so the box really opens and then closes without a user.
  // Passing the box as the timer's context drops the call if the box is destroyed first.
  void SetUp() override {
    test_hooks().before_modal = [this](QMessageBox& box) {
      shown.push_back(box.text().toStdString() + "|" + box.informativeText().toStdString());
      QTimer::singleShot(0, &box, [&box] { box.done(0); });
    };
  }
  // The hooks outlive the fixture, and the one set above captures this, so it must be removed
  // before the fixture goes.
  void TearDown() override { test_hooks() = {}; }

  std::vector<std::string> shown;
};

// Makes the two spinner methods callable from a test, without a window class that would trigger
// them through records.
class Probe : public AppWidget {
 public:
  using AppWidget::spinner_start;
  using AppWidget::spinner_stop;
};

// A widget without an opacity effect is drawn fully opaque, so it counts as 1; the cast also
// yields null for a missing effect.
float opacity(QWidget* widget) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  return effect ? static_cast<float>(effect->opacity()) : 1.0f;
}

TEST(Spinner, IsSquareAndSitsRightOfTheCentre) {
  Spinner spinner(QStringLiteral("spinner.gif"), QSize(207, 30));
  EXPECT_EQ(spinner.size(), QSize(207, 30));
  // The middle of a width of 207 is 103.5, so a left margin of 118 puts the picture to the right
  // of it. The 30 of the height becomes both sides of the scaled movie.
  EXPECT_EQ(spinner.contentsMargins(), QMargins(118, 0, 0, 0));
  EXPECT_EQ(spinner.movie()->scaledSize(), QSize(30, 30));
  EXPECT_TRUE(spinner.movie()->isValid());
  EXPECT_FALSE(spinner.is_running());
  EXPECT_EQ(spinner.parent(), nullptr);
}

TEST(AppWidgetSpinner, StartAndStopActOnlyInTheRightState) {
  Probe window;
  QPushButton fade, button;
  // Disabled beforehand, so that a stop which wrongly acts while idle would show by enabling it.
  button.setEnabled(false);
  window.spinner_stop(&fade, {&button});  // idle: nothing
  // Longer than the 600 ms fade, after which a stop that had acted would have enabled the button.
  settle(700);
  EXPECT_FALSE(button.isEnabled());
  EXPECT_EQ(fade.graphicsEffect(), nullptr);

  button.setEnabled(true);
  window.spinner_start(&fade, {&button});
  EXPECT_TRUE(window.spinner()->is_running());
  EXPECT_FALSE(button.isEnabled());  // at once
  // The pointer is kept to tell whether the second start installs a new effect, which would
  // restart the fade.
  auto* effect = fade.graphicsEffect();
  window.spinner_start(&fade, {&button});  // busy: nothing, no second fade
  EXPECT_EQ(fade.graphicsEffect(), effect);
  settle(800);
  EXPECT_EQ(opacity(&fade), 0.0f);  // stays faded out

  window.spinner_stop(&fade, {&button});
  EXPECT_FALSE(window.spinner()->is_running());
  // Half of the 600 ms fade: the spinner has stopped but the button must still be off. The end is
  // then awaited by condition, not by a fixed sleep, because a busy machine can stretch the fade.
  settle(300);
  EXPECT_FALSE(button.isEnabled());  // only once the 600 ms fade has ended
  ASSERT_TRUE(QTest::qWaitFor([&] { return button.isEnabled(); }, kWaitMs));
  EXPECT_EQ(opacity(&fade), 1.0f);
  EXPECT_TRUE(window.spinner()->isHidden());
}

TEST_F(AppWidgetBoxes, AnErrorWithoutTitleShowsTheDefaultText) {
  Probe window;
  window.show_error("Something failed", "");
  window.show_error("Other", "Own title");
  // The default title ends in a line break, which is why it stands before the bar in the first
  // entry only.
  EXPECT_EQ(shown, (std::vector<std::string>{"StockSync Error\n|Something failed", "Own title|Other"}));
}

// Each test gets its own store, so no record from one test can reach the display of another.
class ProgressDisplay : public ::testing::Test {
 protected:
  state store;
};

TEST_F(ProgressDisplay, ShowsOnlyTheKindsOfTheMask) {
  ProgressWidget display(fetcher_mask_films, nullptr, store);
  display.show();
  const auto& films = display.group(ProgressWidget::films);
  EXPECT_EQ(films.title.text(), "New Films:");
  EXPECT_EQ(films.status.text(), "checking status");
  EXPECT_EQ(films.value.text(), "n/a");
  EXPECT_EQ(films.progress.text(), "Progress:");
  EXPECT_TRUE(films.bar.isVisible());
  // QProgressBar reports one below its minimum while it has no value, so -1 means empty and
  // differs from a real 0.
  EXPECT_EQ(films.bar.value(), -1);  // no value yet
  for (const auto kind : {ProgressWidget::cameras, ProgressWidget::prints}) {
    // A group that is switched off still exists and can be queried, but its labels are never
    // placed in the window, hence no parent.
    EXPECT_EQ(display.group(kind).title.parent(), nullptr);
    EXPECT_FALSE(display.group(kind).bar.isVisible());
  }
  // A kind switched off is not observed.
  emit store.camera_profiles(profile_info_t{0, "cam-a", "Camera A"});
  emit store.camera_progress(progress_t{40});
  // Gives a queued delivery time to arrive; without it the checks below would pass even if the
  // display did observe cameras.
  settle();
  EXPECT_EQ(display.group(ProgressWidget::cameras).value.text(), "n/a");
  EXPECT_EQ(display.group(ProgressWidget::cameras).bar.value(), -1);
}

// Walks the display through checks, downloads and verifications. The arguments are type, kind and
// value, and the value of a check or verification ends up in the status label of its kind's row.
TEST_F(ProgressDisplay, StatusFollowsTheActions) {
  ProgressWidget display(fetcher_mask_all, nullptr, store);
  const auto& films = display.group(ProgressWidget::films);
  const auto& prints = display.group(ProgressWidget::prints);
  const auto& cameras = display.group(ProgressWidget::cameras);
  // A count of 0 also changes the value label to "Up to date", while 5 for prints leaves it at
  // "n/a" until a profile is named.
  store.push_action(2, 2, 0);
  store.push_action(2, 3, 5);
  store.push_action(2, 4, 1);
  settle();
  EXPECT_EQ(films.value.text(), "Up to date");
  EXPECT_EQ(films.status.text(), "0");
  EXPECT_EQ(prints.status.text(), "5");
  EXPECT_EQ(prints.value.text(), "n/a");
  EXPECT_EQ(cameras.status.text(), "1");
  // The profile's caption goes to the value label, and the action after it changes only the
  // status, so both stay readable.
  emit store.print_profiles(profile_info_t{0, "p1", "Print One"});
  store.push_action(2, 6, 0);
  store.push_action(3, 7, 0);  // failures change nothing here
  settle();
  EXPECT_EQ(prints.value.text(), "Print One");
  EXPECT_EQ(prints.status.text(), "Update Complete");
  EXPECT_EQ(cameras.status.text(), "1");
  // A verification retitles the row and replaces the "Update Complete" left there by the download.
  store.push_action(1, 9, 12);
  store.push_action(1, 10, 3);
  settle();
  EXPECT_EQ(prints.title.text(), "Verify Print Media:");
  EXPECT_EQ(prints.status.text(), "12");
  EXPECT_EQ(cameras.title.text(), "Verify Cameras:");
  // The bundle has no row of its own: it borrows the films row and blanks its title and status.
  // The film verification further down has to restore the title.
  store.push_action(1, 11, 0);
  settle();
  EXPECT_EQ(films.title.text(), "");
  EXPECT_EQ(films.status.text(), "");
  EXPECT_EQ(films.value.text(), "downloading profiles bundle");
  store.push_action(1, 8, 7);
  settle();
  EXPECT_EQ(films.title.text(), "Verify Films:");
  EXPECT_EQ(films.status.text(), "7");
}

TEST_F(ProgressDisplay, AKindsFullBarIsEmptiedFirstButNotByTheBundle) {
  ProgressWidget display(fetcher_mask_all, nullptr, store);
  const auto& bar = display.group(ProgressWidget::films).bar;
  // The first record fills the bar. The second finds it full and empties it, and as QProgressBar
  // ignores values beyond its range, 150 is not shown and -1 remains. Such percentages occur when
  // a download sends more than its announced total.
  emit store.film_progress(progress_t{100});
  emit store.film_progress(progress_t{150});  // past the end: the bar only empties
  settle();
  EXPECT_EQ(bar.value(), -1);
  emit store.film_progress(progress_t{30});
  settle();
  EXPECT_EQ(bar.value(), 30);
  // The bundle goes through the same bar without that emptying: 100 replaces 30, and 150 is
  // ignored, so the bar stays full.
  emit store.bundle_progress(progress_t{100});
  emit store.bundle_progress(progress_t{150});
  settle();
  EXPECT_EQ(bar.value(), 100);
}

TEST_F(ProgressDisplay, TheHeaderHasTheLogoAndOpensTheSite) {
  // The hook captures this local list by reference, so it is reset before the list goes out of
  // scope.
  std::vector<QUrl> opened;
  test_hooks().open_url = [&](const QUrl& url) { opened.push_back(url); };
  ProgressWidget display(fetcher_mask_all, nullptr, store);
  display.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
  EXPECT_EQ(display.logo()->size(), QSize(207, 50));
  EXPECT_FALSE(display.logo()->isEnabled());
  EXPECT_EQ(display.open_site_button()->size(), QSize(110, 28));
  EXPECT_TRUE(display.open_site_button()->property("url").toBool());
  // Header, stretch, content and stretch: the content takes the extra height 50 to 1, the
  // header keeps its own.
  auto* layout = qobject_cast<QVBoxLayout*>(display.layout());
  // The cast gives null for another kind of layout, and the assertion stops the test before the
  // pointer is used.
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->count(), 4);
  EXPECT_EQ(layout->stretch(0), 0);
  EXPECT_EQ(layout->stretch(1), 0);
  EXPECT_EQ(layout->stretch(2), 50);
  EXPECT_EQ(layout->stretch(3), 1);
  // Measured once the window is exposed, as the layout has no real geometry before that; the
  // second reading waits for the resize to be laid out.
  const int header = layout->itemAt(0)->geometry().height();
  display.resize(display.width(), display.height() + 300);
  settle();
  EXPECT_EQ(layout->itemAt(0)->geometry().height(), header);
  QTest::mouseClick(display.open_site_button(), Qt::LeftButton);
  test_hooks() = {};
  EXPECT_EQ(opened, std::vector<QUrl>{open_site_url()});
}

class OpenSite : public test::ContainerTest {
 protected:
  state store;
};

TEST_F(OpenSite, TheButtonOpensTheAddressOfTheDeploymentSettings) {
  std::vector<QUrl> opened;
  test_hooks().open_url = [&](const QUrl& url) { opened.push_back(url); };
  ProgressWidget display(fetcher_mask_all, nullptr, store);
  display.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
  QTest::mouseClick(display.open_site_button(), Qt::LeftButton);  // no settings: the maker's site
  network::DeploymentSettings settings{"https://profiles.example/v1/api", "key", "name"};
  settings.open_site_url = "https://site.example/profiles";
  ASSERT_FALSE(network::write_deployment_settings(settings));
  // The same window is clicked again after the settings were written, which proves that the
  // address is looked up at each click and not kept from construction.
  QTest::mouseClick(display.open_site_button(), Qt::LeftButton);
  test_hooks() = {};
  EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("https://www.lumidrex.com/"), QUrl("https://site.example/profiles")}));
}

// Inherits the box handling because this window opens modal boxes for errors; without the hook
// such a box would wait for a user and hold up the test.
class FetcherWindow : public AppWidgetBoxes {
 protected:
  state store;
};

TEST_F(FetcherWindow, TurnsIdleAtTheFirstFilmOrCameraCheckAndUsableAfterEveryVerification) {
  // Combining two enumerators with | gives an integer, so the mask has to be cast back.
  FetcherWidget window(static_cast<fetcher_mask_mode>(fetcher_mask_films | fetcher_mask_cameras), store);
  EXPECT_TRUE(window.spinner()->is_running());
  EXPECT_FALSE(window.close_button()->isEnabled());
  EXPECT_FALSE(window.ok_button()->isEnabled());
  EXPECT_EQ(window.ok_button()->text(), " OK ");
  store.push_action(2, 3, 1);  // a print check alone does not count
  settle();
  EXPECT_TRUE(window.spinner()->is_running());
  store.push_action(2, 4, 1);
  settle();
  EXPECT_FALSE(window.spinner()->is_running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.close_button()->isEnabled(); }, kWaitMs));
  // Two kinds are in the mask, so OK needs two verifications. The print one counts as the first
  // although prints are off, and the film one completes the pair without any camera verification.
  store.push_action(2, 9, 1);  // any kind's verification counts
  settle();
  EXPECT_FALSE(window.ok_button()->isEnabled());
  store.push_action(2, 8, 2);
  settle();
  EXPECT_TRUE(window.ok_button()->isEnabled());
  EXPECT_TRUE(shown.empty());
}

// A check that fails, or a start that cannot check at all, ends its kind: the display says the
// check stopped and why, and OK is usable once every kind has ended.
TEST_F(FetcherWindow, FailedChecksShowWhyAndLetOkEndTheProgram) {
  FetcherWidget window(static_cast<fetcher_mask_mode>(fetcher_mask_films | fetcher_mask_cameras), store);
  const auto& films = window.progress()->group(ProgressWidget::films);
  const auto& cameras = window.progress()->group(ProgressWidget::cameras);
  // The error is pushed before the failed action because the display takes the reason for a
  // stopped check from the error that preceded it. The camera row gets this text and the film row,
  // whose check is still open, keeps its status.
  store.push_error(Error(ErrorCode::not_found, "Cannot open /config/lumidrex/profile-server.json"));
  store.push_action(3, 4, 0);
  store.push_action(3, 3, 0);  // print media are off: no kind of this window
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, kWaitMs));
  EXPECT_EQ(cameras.status.text(), "check stopped");
  EXPECT_EQ(cameras.value.text(), "Cannot open /config/lumidrex/profile-server.json");
  EXPECT_EQ(films.status.text(), "checking status");
  // Well past the time the box and the fade need, so OK being off is due to the open film check
  // and not to a delay.
  settle(700);
  EXPECT_FALSE(window.ok_button()->isEnabled());  // films go on

  store.push_error(Error(ErrorCode::failure, "Method not found"));
  store.push_action(3, 2, 0);
  // Short enough that the delayed error box has not opened yet: the row already shows the reason
  // while OK still waits.
  settle(100);
  EXPECT_EQ(films.status.text(), "check stopped");
  EXPECT_EQ(films.value.text(), "Method not found");
  EXPECT_FALSE(window.ok_button()->isEnabled());  // its box comes first
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.ok_button()->isEnabled(); }, kWaitMs));
  // The first box had closed before the second error was pushed, so each error gets its own.
  EXPECT_EQ(shown.size(), 2u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.close_button()->isEnabled(); }, kWaitMs));
  EXPECT_FALSE(window.spinner()->is_running());
}

// A reason longer than the window is wide stays one line: cut in the middle with its start and
// end in view, the whole text in its tooltip; a short one is shown whole, with no tooltip.
TEST_F(FetcherWindow, ALongReasonIsCutOnOneLineAndWholeInItsTooltip) {
  FetcherWidget window(static_cast<fetcher_mask_mode>(fetcher_mask_films | fetcher_mask_cameras), store);
  // The fixed width keeps the label from growing with its text, so the long reason has to be
  // shortened.
  window.setFixedSize(720, 480);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto& films = window.progress()->group(ProgressWidget::films);
  const auto& cameras = window.progress()->group(ProgressWidget::cameras);
  const QString reason = QStringLiteral(
      "Lumidrex error: The profile server refused the request: the access token of this computer has expired "
      "or was withdrawn by the server's administrator; sign in again from the plug-in's profile page (code 403)");
  store.push_error(Error(ErrorCode::forbidden, reason.toStdString()));
  store.push_action(3, 4, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, kWaitMs));
  settle();
  const QLabel& value = cameras.value;
  EXPECT_EQ(cameras.status.text(), "check stopped");
  EXPECT_FALSE(value.wordWrap());
  EXPECT_EQ(value.toolTip(), reason);
  const QString text = value.text();
  EXPECT_NE(text, reason);
  // U+2026 is the ellipsis that stands for the removed middle. With the checks of the start and
  // end below, it shows that neither end was cut.
  EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Lumidrex error: The profile"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("(code 403)"))) << text.toStdString();
  // The line fits the label, and the label the window, at its full height.
  EXPECT_LE(value.fontMetrics().horizontalAdvance(text), value.contentsRect().width());
  EXPECT_GE(value.height(), value.fontMetrics().height());
  // The label's rectangle is relative to its parent, so it is mapped to the window before the two
  // are compared.
  EXPECT_TRUE(window.rect().contains(QRect(value.mapTo(&window, QPoint(0, 0)), value.size())));

  store.push_error(Error(ErrorCode::failure, "Method not found"));
  store.push_action(3, 2, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return films.status.text() == "check stopped"; }, kWaitMs));
  settle();  // the label's new width comes with the next layout pass
  EXPECT_EQ(films.value.text(), "Method not found");
  EXPECT_TRUE(films.value.toolTip().isEmpty());
}

TEST_F(FetcherWindow, ErrorsAreDebouncedAndShownOneAfterTheOther) {
  FetcherWidget window(fetcher_mask_all, store);
  // The second error comes 100 ms later, within the delay, and replaces the first, so one box with
  // "second" is expected.
  store.push_error(Error(ErrorCode::failure, "first"));
  settle(100);
  store.push_error(Error(ErrorCode::failure, "second"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, kWaitMs));
  // Leaves time for a late box, so that a separate one for "first" would be noticed.
  settle(500);
  EXPECT_EQ(shown, std::vector<std::string>{"StockSync Error\n|second"});
  // The box closed: the window is idle, Close usable, OK not.
  EXPECT_FALSE(window.spinner()->is_running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.close_button()->isEnabled(); }, kWaitMs));
  EXPECT_FALSE(window.ok_button()->isEnabled());

  // Emptied so that the wait for two entries below counts only the new boxes.
  shown.clear();
  store.push_error(Error(ErrorCode::failure, "third"));
  // Longer than the delay, unlike the 100 ms above, so "third" is shown before the next error can
  // replace it.
  settle(500);
  store.push_error(Error(static_cast<ErrorCode>(777), ""), "");  // no text: the category's
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, kWaitMs));
  EXPECT_EQ(shown, (std::vector<std::string>{"StockSync Error\n|third", "StockSync Error\n|Unknown error"}));
}

}  // namespace
}  // namespace lumidrex::stocksync
