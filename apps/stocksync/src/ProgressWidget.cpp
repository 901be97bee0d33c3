/*
 * Shows one group of labels and a progress bar for each enabled kind and keeps them in step with
 * the store. Percentages and captions come in on signals of their own kind, while the action
 * signal drives the titles and status texts. Everything is delivered queued to the widget's
 * thread, so the labels are touched only there and in the order of publication. The latest error
 * text is kept aside and appears in the row of a check that failed.
 */
#include "lumidrex/stocksync/ProgressWidget.h"

#include <climits>

namespace lumidrex::stocksync {
namespace {

using platform::fetcher::action_t;
using platform::fetcher::profile_info_t;
using platform::fetcher::progress_t;
using platform::fetcher::state;
namespace fetcher = platform::fetcher;

struct KindLayout {
  fetcher_mask_mode bit;
  const char* title;
  int row;  // of the labels; the bar is in the next row
  int top_margin;
};

// Indexed by Kind, so the entries must keep the order of that enumeration. Rows advance by two
// because each kind takes a label row and a bar row: cameras use rows 2 and 3.
constexpr KindLayout kLayouts[3] = {
    {fetcher_mask_films, "New Films:", 0, 0},
    {fetcher_mask_cameras, "New Cameras:", 2, 10},
    {fetcher_mask_prints, "New Print Media:", 4, 10},
};

// Percentages arrive as 64-bit counts while the bar takes an int. A value of 3000000000 becomes
// 2147483647 instead of wrapping to a negative number.
int bar_value(std::uint64_t percent) { return percent > INT_MAX ? INT_MAX : static_cast<int>(percent); }

QString number(std::uint64_t value) { return QString::number(static_cast<qulonglong>(value)); }

}  // namespace

// Prepares all three groups, then places only those in the mask. The labels of a disabled kind
// still exist as members outside the layout, so later code may set their text without testing the
// mask.
ProgressWidget::ProgressWidget(fetcher_mask_mode mask, QWidget* parent, state& store)
    : WidgetLayer(parent), mask_(mask) {
  for (int k = 0; k < 3; ++k) {
    auto& g = groups_[k];
    const auto& layout = kLayouts[k];
    g.title.setText(QString::fromLatin1(layout.title));
    g.status.setText(QStringLiteral("checking status"));
    g.value.set_text(QStringLiteral("n/a"));
    g.grid = new QGridLayout;
    g.grid->setColumnMinimumWidth(0, 90);
    g.grid->setColumnMinimumWidth(1, 400);
    g.grid->setColumnStretch(1, 2);
    g.grid->setContentsMargins(0, layout.top_margin, 0, 0);
  }
  for (int k = 0; k < 3; ++k) {
    auto& g = groups_[k];
    const auto& layout = kLayouts[k];
    if (!(mask_ & layout.bit)) {
      // A layout without a parent is owned by nobody, so it is freed here. The others pass to
      // content_grid_ when they are added.
      delete g.grid;  // never placed
      g.grid = nullptr;
      continue;
    }
    g.grid->addWidget(&g.title, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    g.grid->addWidget(&g.status, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    g.grid->addWidget(&g.progress, 1, 0, Qt::AlignRight);
    g.grid->addWidget(&g.value, 1, 1, Qt::AlignLeft);
    content_grid_->addLayout(g.grid, layout.row, 0);
    content_grid_->addWidget(&g.bar, layout.row + 1, 0);
  }

  // Records arrive from other threads: each reaction first passes the hand-over lock.
  const auto queued = Qt::QueuedConnection;
  // The bundle download has no row of its own and borrows the film bar, just as on_action borrows
  // the film labels for it.
  connect(
      &store, &state::bundle_progress, this,
      [this](const progress_t& p) {
        platform::fetcher::handoff_fence();
        groups_[films].bar.setValue(bar_value(p.percent));
      },
      queued);
  // Connects the two signals of one kind, or nothing when the kind is disabled. The inner
  // functions outlive this constructor, so they capture kind by value and not the locals.
  const auto observe = [&](Kind kind, void (state::*progress)(const progress_t&),
                           void (state::*profiles)(const profile_info_t&)) {
    if (!(mask_ & kLayouts[kind].bit)) return;
    connect(
        &store, progress, this,
        [this, kind](const progress_t& p) {
          platform::fetcher::handoff_fence();
          set_progress(kind, p.percent);
        },
        queued);
    connect(
        &store, profiles, this,
        [this, kind](const profile_info_t& p) {
          platform::fetcher::handoff_fence();
          groups_[kind].value.set_text(QString::fromStdString(p.caption));
        },
        queued);
  };
  observe(films, &state::film_progress, &state::film_profiles);
  observe(prints, &state::print_progress, &state::print_profiles);
  observe(cameras, &state::camera_progress, &state::camera_profiles);
  // Only remembers the text. push_failure publishes the error ahead of the failed action, so
  // show_stopped finds the matching message here.
  connect(
      &store, &state::errors, this,
      [this](const fetcher::error_t& record) {
        platform::fetcher::handoff_fence();
        last_error_ = QString::fromStdString(record.error.message());
      },
      queued);
  connect(&store, &state::actions, this, &ProgressWidget::on_action, queued);
}

// The mask is tested because the store reports a failed film check when the deployment settings
// cannot be read, even if films are not enabled.
void ProgressWidget::show_stopped(Kind kind) {
  if (!(mask_ & kLayouts[kind].bit)) return;
  groups_[kind].status.setText(QStringLiteral("check stopped"));
  groups_[kind].value.set_text(last_error_);
}

// One bar serves both the download and the verification after it. finish_fetch leaves it at 100,
// so the first value of the verification finds it full and rewinds it before setting the new
// percentage.
void ProgressWidget::set_progress(Kind kind, std::uint64_t percent) {
  auto& bar = groups_[kind].bar;
  if (bar.value() >= bar.maximum()) bar.reset();
  bar.setValue(bar_value(percent));
}

// Requests matter here as well as results: a verification is announced when it is requested, and
// the request already carries the number of profiles to verify.
void ProgressWidget::on_action(const action_t& action) {
  platform::fetcher::handoff_fence();
  // The value of a finished check is the number of updates found. With 0 the status reads "0" and
  // the value label "Up to date"; otherwise that label is left for the captions of the downloads.
  const auto check = [&](Kind kind) {
    if (action.value == 0) groups_[kind].value.set_text(QStringLiteral("Up to date"));
    groups_[kind].status.setText(number(action.value));
  };
  // Turns the group from its "New" heading to the verify heading and replaces "Update Complete"
  // with a count. It runs for the request with the stored profiles and leaves the finished
  // verification without a reaction.
  const auto verify = [&](Kind kind, const char* title) {
    groups_[kind].title.setText(QString::fromLatin1(title));
    groups_[kind].status.setText(number(action.value));
  };
  if (action.type == fetcher::action_request) {
    switch (action.kind) {
      case fetcher::kind_verify_films:
        return verify(films, "Verify Films:");
      case fetcher::kind_verify_prints:
        return verify(prints, "Verify Print Media:");
      case fetcher::kind_verify_cameras:
        return verify(cameras, "Verify Cameras:");
      case fetcher::kind_profiles_bundle:
        groups_[films].title.clear();
        groups_[films].status.clear();
        groups_[films].value.set_text(QStringLiteral("downloading profiles bundle"));
        return;
      default:
        return;
    }
  }
  // Only failed checks change the display. A failed fetch or verification reaches the user through
  // the error box of FetcherWidget.
  if (action.type == fetcher::action_failed) {
    switch (action.kind) {
      case fetcher::kind_check_films:
        return show_stopped(films);
      case fetcher::kind_check_prints:
        return show_stopped(prints);
      case fetcher::kind_check_cameras:
        return show_stopped(cameras);
      default:
        return;
    }
  }
  if (action.type != fetcher::action_finished) return;
  switch (action.kind) {
    case fetcher::kind_check_films:
      return check(films);
    case fetcher::kind_check_prints:
      return check(prints);
    case fetcher::kind_check_cameras:
      return check(cameras);
    // Stays visible only briefly, since the verify request published right after it overwrites the
    // status.
    case fetcher::kind_fetch_films:
      return groups_[films].status.setText(QStringLiteral("Update Complete"));
    case fetcher::kind_fetch_prints:
      return groups_[prints].status.setText(QStringLiteral("Update Complete"));
    case fetcher::kind_fetch_cameras:
      return groups_[cameras].status.setText(QStringLiteral("Update Complete"));
    default:
      return;
  }
}

}  // namespace lumidrex::stocksync
