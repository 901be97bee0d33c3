// StockSync with the test hooks set from the environment: the program the process tests and
// the screenshot script start. The shipped program has none of this.
//
//   STOCKSYNC_TEST_REPORT       file that gets one JSON line per event: every modal box
//                               {"box", "info", "title"} (the box is then closed), the shown
//                               window {"window", "width", "height", "icon_text"}, and
//                               {"pressed": "OK" | "Close", "groups": [{"title", "status",
//                               "value" (its whole text)} of each kind shown]} before a button
//                               is pressed
//   STOCKSYNC_TEST_CA_FILE      roots the store trusts (the loopback server's certificate)
//   STOCKSYNC_TEST_PRESS        "ok": press OK once it is enabled; "close": press Close (once
//                               enabled) after the first film profile record; "exit": end once
//                               the window is shown; "exit-after-box": end once an error box
//                               has been closed
//   STOCKSYNC_TEST_SCREENSHOTS  folder: saves during.png while films download and after.png
//                               once OK is enabled (then presses OK)
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "lumidrex/core/User.h"
#include "lumidrex/stocksync/FetcherState.h"
#include "lumidrex/stocksync/FetcherWidget.h"
#include "lumidrex/stocksync/StockSync.h"
#include "lumidrex/stocksync/TestHooks.h"

namespace {

using lumidrex::platform::fetcher::state;
using lumidrex::stocksync::FetcherWidget;
using lumidrex::stocksync::ProgressWidget;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void report(const nlohmann::json& line) {
  const auto path = env("STOCKSYNC_TEST_REPORT");
  if (path.empty()) return;
  std::ofstream(path, std::ios::app) << line.dump() << "\n";
}

void press(FetcherWidget* main, QPushButton* button) {
  nlohmann::json groups = nlohmann::json::array();
  for (const auto kind : {ProgressWidget::films, ProgressWidget::cameras, ProgressWidget::prints}) {
    const auto& group = main->progress()->group(kind);
    if (!group.status.isVisible()) continue;
    groups.push_back({{"title", group.title.text().toStdString()},
                      {"status", group.status.text().toStdString()},
                      {"value", group.value.full_text().toStdString()}});
  }
  report({{"pressed", button->text().trimmed().toStdString()}, {"groups", groups}});
  button->click();  // released: the store's quit ends the process
}

void grab(QWidget& window, const std::string& folder, const char* name) {
  const QRect frame = window.frameGeometry();
  const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  const auto path = folder + "/" + name;
  report({{"screenshot", path}, {"saved", shot.save(QString::fromStdString(path))}});
}

// Calls then once button is enabled (polling, as the fade ends on a timer).
void when_enabled(QPushButton* button, int delay_ms, std::function<void()> then) {
  auto* timer = new QTimer(button);
  QObject::connect(timer, &QTimer::timeout, button, [timer, button, delay_ms, then] {
    if (!button->isEnabled()) return;
    timer->stop();
    QTimer::singleShot(delay_ms, button, then);
  });
  timer->start(50);
}

// The profile storages that a container opened after start-up holds (read-only, as a reader).
int storages_after_start_up() {
  using namespace lumidrex::platform;
  const auto user = User::create("stocksync-start-up", profiles_read_only | cameras_read_only);
  if (!user) return -1;
  const auto& u = **user;
  return (u.get_camera_storage() ? 1 : 0) + (u.get_film_storage() ? 1 : 0) + (u.get_print_storage() ? 1 : 0);
}

void watch(QWidget& window) {
  const QSize size = window.size();
  report({{"window", window.windowTitle().toStdString()},
          {"width", size.width()},
          {"height", size.height()},
          {"icon_text", window.windowIconText().toStdString()},
          {"storages", storages_after_start_up()}});
  auto* main = qobject_cast<FetcherWidget*>(&window);
  const auto mode = env("STOCKSYNC_TEST_PRESS");
  const auto shots = env("STOCKSYNC_TEST_SCREENSHOTS");
  if (mode == "exit") state::quit(0);
  if (!main) return;
  if (mode == "ok") when_enabled(main->ok_button(), 0, [main] { press(main, main->ok_button()); });
  if (mode == "close") {
    auto seen = std::make_shared<bool>(false);
    QObject::connect(
        &state::instance(), &state::film_profiles, main,
        [main, seen] {
          lumidrex::platform::fetcher::handoff_fence();
          if (std::exchange(*seen, true)) return;
          when_enabled(main->close_button(), 0, [main] { press(main, main->close_button()); });
        },
        Qt::QueuedConnection);
  }
  if (!shots.empty()) {
    // During: once the film bar shows some of the download.
    auto taken = std::make_shared<bool>(false);
    QObject::connect(
        &state::instance(), &state::film_progress, main,
        [main, shots, taken](const lumidrex::platform::fetcher::progress_t& p) {
          lumidrex::platform::fetcher::handoff_fence();
          if (*taken || p.percent < 20 || p.percent >= 100) return;
          *taken = true;
          QTimer::singleShot(200, main, [main, shots] { grab(*main, shots, "during.png"); });
        },
        Qt::QueuedConnection);
    // After: once OK is usable and its fade has ended.
    when_enabled(main->ok_button(), 900, [main, shots] {
      grab(*main, shots, "after.png");
      press(main, main->ok_button());
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto& hooks = lumidrex::stocksync::test_hooks();
  hooks.before_modal = [](QMessageBox& box) {
    report({{"box", box.text().toStdString()},
            {"info", box.informativeText().toStdString()},
            {"title", box.windowTitle().toStdString()}});
    QTimer::singleShot(0, &box, [&box] { box.done(0); });
    if (env("STOCKSYNC_TEST_PRESS") == "exit-after-box") QTimer::singleShot(50, [] { state::quit(0); });
  };
  hooks.open_url = [](const QUrl& url) { report({{"opened", url.toString().toStdString()}}); };
  hooks.window_shown = watch;
  if (const auto ca = env("STOCKSYNC_TEST_CA_FILE"); !ca.empty()) state::instance().set_test_ca_file(ca);
  return lumidrex::stocksync::run_stocksync(argc, argv);
}
