/*
 * Builds the main window, with the progress display above a Close and an OK button, and decides
 * when the run is over. Store signals arrive queued on the window's own thread. Errors pass
 * through a short timer into a list and are shown one box at a time, while actions are counted. An
 * enabled kind has ended when its check failed or its verification finished. Both that count and
 * the end of the error boxes lead to the same test, which enables OK.
 */
#include "lumidrex/stocksync/FetcherWidget.h"

namespace lumidrex::stocksync {
namespace {

using platform::fetcher::action_t;
using platform::fetcher::error_t;
using platform::fetcher::state;
namespace fetcher = platform::fetcher;

}  // namespace

FetcherWidget::FetcherWidget(fetcher_mask_mode mask, state& store)
    : AppWidget(nullptr),
      mask_(mask),
      close_(new QPushButton(QStringLiteral("Close"))),
      ok_(new QPushButton(QStringLiteral(" OK "))),
      main_grid_(new QGridLayout),
      progress_(new ProgressWidget(mask, this, store)),
      button_grid_(new QGridLayout) {
  main_grid_->setContentsMargins(0, 0, 0, 25);
  setLayout(main_grid_);
  main_grid_->addWidget(progress_, 0, 0);
  main_grid_->addLayout(button_grid_, 1, 0);
  button_grid_->setContentsMargins(50, 5, 50, 0);
  button_grid_->addWidget(close_, 0, 0, Qt::AlignLeft);
  // The spinner shares its cell with the OK button.
  button_grid_->addWidget(spinner(), 0, 1, Qt::AlignRight);
  button_grid_->addWidget(ok_, 0, 1, Qt::AlignRight);

  spinner()->stop();
  close_->setEnabled(false);
  ok_->setEnabled(false);
  connect(close_, &QPushButton::released, this, [] { state::quit(); });
  connect(ok_, &QPushButton::released, this, [] { state::quit(); });
  spinner_start(ok_, {close_});

  // A single-shot timer that each new error restarts. It fires only after the errors have paused
  // for the whole interval, and then queues the latest one.
  error_timer_.setSingleShot(true);
  error_timer_.setInterval(kErrorDebounceMs);
  connect(&error_timer_, &QTimer::timeout, this, [this] {
    errors_to_show_.push_back(pending_error_);
    show_errors();
  });
  connect(&store, &state::errors, this, &FetcherWidget::on_error, Qt::QueuedConnection);
  connect(&store, &state::actions, this, &FetcherWidget::on_action, Qt::QueuedConnection);
}

// Overwrites an error that is still waiting, so of two errors arriving within the interval only
// the second gets a box.
void FetcherWidget::on_error(const error_t& record) {
  platform::fetcher::handoff_fence();
  pending_error_ = record;
  error_timer_.start();
}

void FetcherWidget::show_errors() {
  // A box runs its own event loop: later errors wait for it instead of opening on top of it.
  if (showing_error_) return;
  showing_error_ = true;
  // The timer can fire inside the event loop of an open box and append to the list, so emptiness
  // is tested again after every box.
  while (!errors_to_show_.empty()) {
    // Copied, because pop_front destroys the element a reference would point to.
    const auto record = errors_to_show_.front();
    errors_to_show_.pop_front();
    const std::string title = record.title.empty() ? "StockSync Error\n" : record.title;
    show_error(record.error.message(), title);
    stop_spinner();
  }
  // Must be cleared before the call below, which returns early while a box is being shown.
  showing_error_ = false;
  finish_when_every_kind_ended();
}

void FetcherWidget::stop_spinner() { spinner_stop(ok_, {close_}); }

// With films and prints enabled the target is 2, reached for example by one failed print check and
// one finished film verification. It is called after every event that could complete the count,
// and after the last error box.
void FetcherWidget::finish_when_every_kind_ended() {
  if (verifications_seen_ + checks_failed_ != count_kinds(mask_)) return;
  // An error still to be shown comes first; its box's end comes back here.
  if (error_timer_.isActive() || showing_error_) return;
  stop_spinner();
  ok_->setEnabled(true);
}

void FetcherWidget::on_action(const action_t& action) {
  platform::fetcher::handoff_fence();
  if (action.type == fetcher::action_failed) {
    const bool enabled_check = (action.kind == fetcher::kind_check_films) ||
                               (action.kind == fetcher::kind_check_prints && (mask_ & fetcher_mask_prints)) ||
                               (action.kind == fetcher::kind_check_cameras && (mask_ & fetcher_mask_cameras));
    if (enabled_check) {
      ++checks_failed_;
      finish_when_every_kind_ended();
    }
    return;
  }
  if (action.type != fetcher::action_finished) return;
  // The spinner stops at the first finished film or camera check; the flag keeps later checks from
  // stopping it again.
  if ((action.kind == fetcher::kind_check_films || action.kind == fetcher::kind_check_cameras) && !first_check_seen_) {
    first_check_seen_ = true;
    stop_spinner();
  }
  if (action.kind == fetcher::kind_verify_films || action.kind == fetcher::kind_verify_prints ||
      action.kind == fetcher::kind_verify_cameras) {
    ++verifications_seen_;
    finish_when_every_kind_ended();
  }
}

}  // namespace lumidrex::stocksync
