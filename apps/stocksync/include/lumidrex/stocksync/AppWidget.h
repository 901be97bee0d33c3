#pragma once
// Base of StockSync's windows: the busy spinner with its fade transitions, and the error box.

#include <QLabel>
#include <QMovie>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace lumidrex::stocksync {

// A label that plays ":/images/" + image name, square, right of the label's centre.
class Spinner : public QLabel {
 public:
  Spinner(const QString& image_name, const QSize& size);

  void start() { movie_->start(); }
  void stop() { movie_->stop(); }
  bool is_running() const { return movie_->state() == QMovie::Running; }
  QMovie* movie() const { return movie_.get(); }

 private:
  std::unique_ptr<QMovie> movie_;
};

// A new animation of the opacity of an effect installed on widget (replacing its earlier
// effect), from start to end over duration ms with the OutBack curve. The caller hands it to
// an animation group that owns it.
QPropertyAnimation* make_fade_animation(QWidget* widget, int duration, QObject* effect_parent, float start, float end);

class AppWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AppWidget(QWidget* parent = nullptr);
  ~AppWidget() override;

  // Modal error box; an empty title shows "StockSync Error" and a line break.
  void show_error(const std::string& message, const std::string& title);

  Spinner* spinner() const { return spinner_; }

 protected:
  // Busy: shows and starts the spinner, disables the list at once, fades fade_out out.
  // Nothing happens while busy.
  void spinner_start(QWidget* fade_out, const std::vector<QWidget*>& disable);
  // Idle: fades the spinner out (then hides it) and fade_in in; the list is enabled at the
  // end of the fade. Nothing happens while idle.
  void spinner_stop(QWidget* fade_in, const std::vector<QWidget*>& enable);

 private:
  // Owned here until a layout makes it a child of this window.
  Spinner* spinner_;
  // The fade of the last spinner_start; stopped before a spinner_stop replaces its effects.
  QPointer<QParallelAnimationGroup> start_fade_;
};

}  // namespace lumidrex::stocksync
