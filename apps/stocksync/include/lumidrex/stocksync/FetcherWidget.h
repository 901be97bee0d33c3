#pragma once
// StockSync's main window: the progress display above Close and OK (with the busy spinner in
// OK's place). Busy until the first film or camera check or an error box; OK becomes usable
// once every enabled kind has been verified or its check has failed (also when the store could
// not start). Both buttons end the process.

#include <QGridLayout>
#include <QPushButton>
#include <QTimer>
#include <deque>

#include "lumidrex/stocksync/AppWidget.h"
#include "lumidrex/stocksync/FetcherState.h"
#include "lumidrex/stocksync/ProgressWidget.h"

namespace lumidrex::stocksync {

// An error is shown only after this long without a newer one.
inline constexpr int kErrorDebounceMs = 333;

class FetcherWidget : public AppWidget {
  Q_OBJECT

 public:
  explicit FetcherWidget(fetcher_mask_mode mask,
                         platform::fetcher::state& store = platform::fetcher::state::instance());

  QPushButton* close_button() const { return close_; }
  QPushButton* ok_button() const { return ok_; }
  ProgressWidget* progress() const { return progress_; }

 private:
  void on_error(const platform::fetcher::error_t& record);
  // Shows the debounced errors one box after the other.
  void show_errors();
  void on_action(const platform::fetcher::action_t& action);
  // Idle look: spinner out, OK in, Close enabled after the fade.
  void stop_spinner();
  // Idle, and OK usable, once every enabled kind has ended and no error box is due.
  void finish_when_every_kind_ended();

  fetcher_mask_mode mask_;
  QPushButton* close_;
  QPushButton* ok_;
  QGridLayout* main_grid_;
  ProgressWidget* progress_;
  QGridLayout* button_grid_;

  QTimer error_timer_;
  platform::fetcher::error_t pending_error_;
  std::deque<platform::fetcher::error_t> errors_to_show_;
  bool showing_error_ = false;
  bool first_check_seen_ = false;
  int verifications_seen_ = 0;
  int checks_failed_ = 0;  // of enabled kinds; such a kind goes no further
};

}  // namespace lumidrex::stocksync
