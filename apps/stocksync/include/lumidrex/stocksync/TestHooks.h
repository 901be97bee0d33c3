#pragma once
// Hooks for tests of StockSync's windows. The shipped program never sets them and no option
// reaches them; only test programs and test suites do.

#include <QMessageBox>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace lumidrex::stocksync {

struct TestHooks {
  // Called with a modal box just before it runs (a test closes it, for example by a timer).
  std::function<void(QMessageBox& box)> before_modal;
  // Called in place of opening a web address.
  std::function<void(const QUrl& url)> open_url;
  // Called with the main window once it is shown.
  std::function<void(QWidget& window)> window_shown;
};

TestHooks& test_hooks();

// Runs a modal box (through before_modal when set); its result.
int run_modal(QMessageBox& box);

}  // namespace lumidrex::stocksync
