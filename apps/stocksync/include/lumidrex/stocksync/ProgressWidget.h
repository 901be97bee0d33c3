#pragma once
// StockSync's progress display: per enabled kind of profile a title, a status, the profile
// being handled and a progress bar, all driven by the fetcher state store's streams.

#include <QGridLayout>
#include <QLabel>
#include <array>

#include "lumidrex/stocksync/FetcherState.h"
#include "lumidrex/ui/ElidedLabel.h"
#include "lumidrex/stocksync/WidgetLayer.h"

namespace lumidrex::stocksync {

class ProgressWidget : public WidgetLayer {
  Q_OBJECT

 public:
  enum Kind { films = 0, cameras = 1, prints = 2 };

  ProgressWidget(fetcher_mask_mode mask, QWidget* parent,
                 platform::fetcher::state& store = platform::fetcher::state::instance());

  // The widgets of one kind; those of a kind switched off are in no layout and never shown.
  struct Group {
    QLabel title;
    QLabel status;
    QLabel progress{QStringLiteral("Progress:")};
    ui::ElidedLabel value;  // one line: a long caption or reason is cut, whole in its tooltip
    ProgressBar bar;
    QGridLayout* grid = nullptr;
  };
  const Group& group(Kind kind) const { return groups_[kind]; }

 private:
  // A kind's own progress: a full bar is emptied first, so a new step starts from nothing.
  void set_progress(Kind kind, std::uint64_t percent);
  void on_action(const platform::fetcher::action_t& action);
  // A kind whose check failed (or could not start): it says so, with the reason.
  void show_stopped(Kind kind);

  fetcher_mask_mode mask_;
  std::array<Group, 3> groups_;
  QString last_error_;  // the store pushes a failure's reason just before the failed action
};

}  // namespace lumidrex::stocksync
