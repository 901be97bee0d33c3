/*
 * Drives the busy look of the windows through the state of the spinner's movie. While it runs, a
 * further start does nothing, and while it is stopped, a further stop does nothing. Each
 * transition builds one parallel group from a widget fade and a spinner fade, and each fade puts a
 * fresh opacity effect on its widget. Errors go to a modal box run through the test hook.
 */
#include "lumidrex/stocksync/AppWidget.h"

#include <QGraphicsOpacityEffect>

#include "lumidrex/stocksync/TestHooks.h"
#include "lumidrex/ui/AlertBox.h"

namespace lumidrex::stocksync {
namespace {

constexpr int kFadeWidget = 600;  // ms
constexpr int kFadeSpinner = 300;

}  // namespace

Spinner::Spinner(const QString& image_name, const QSize& size)
    : QLabel(nullptr), movie_(std::make_unique<QMovie>(QStringLiteral(":/images/") + image_name)) {
  const int side = std::min(size.width(), size.height());
  movie_->setScaledSize(QSize(side, side));
  setAttribute(Qt::WA_NoSystemBackground);
  setMaximumSize(size);
  setMinimumSize(size);
  setMovie(movie_.get());
  // Half the label plus half the movie: for 207 x 30 the movie is 30 square, so 103.5 + 15 gives
  // 118.
  const int left = static_cast<int>(width() / 2.0 + movie_->scaledSize().height() / 2.0);
  setContentsMargins(left, 0, 0, 0);
}

QPropertyAnimation* make_fade_animation(QWidget* widget, int duration, QObject* effect_parent, float start, float end) {
  auto* effect = new QGraphicsOpacityEffect(effect_parent);
  effect->setOpacity(1.0);
  // The widget takes ownership of the effect and deletes its previous one, so an animation still
  // running on the old effect loses its target.
  widget->setGraphicsEffect(effect);
  auto* animation = new QPropertyAnimation(effect, "opacity");
  animation->setDuration(duration);
  animation->setStartValue(start);
  animation->setEndValue(end);
  animation->setEasingCurve(QEasingCurve::OutBack);
  return animation;
}

AppWidget::AppWidget(QWidget* parent)
    : QWidget(parent), spinner_(new Spinner(QStringLiteral("spinner.gif"), QSize(207, 30))) {}

AppWidget::~AppWidget() {
  // A spinner that no layout took is still ours.
  if (!spinner_->parent()) delete spinner_;
}

void AppWidget::spinner_start(QWidget* fade_out, const std::vector<QWidget*>& disable) {
  if (spinner_->is_running()) return;
  spinner_->show();
  for (auto* widget : disable) widget->setEnabled(false);
  auto* group = new QParallelAnimationGroup(this);
  if (fade_out) group->addAnimation(make_fade_animation(fade_out, kFadeWidget, this, 1.0f, 0.0f));
  group->addAnimation(make_fade_animation(spinner_, kFadeSpinner, this, 0.0f, 1.0f));
  spinner_->start();
  group->start(QAbstractAnimation::KeepWhenStopped);
  start_fade_ = group;
}

void AppWidget::spinner_stop(QWidget* fade_in, const std::vector<QWidget*>& enable) {
  if (!spinner_->is_running()) return;
  // The new fades replace the effects that the start group animates, so that group must stop
  // first.
  if (start_fade_) start_fade_->stop();
  // Guarded pointers, because a listed widget may be destroyed before the fade ends, up to 600 ms
  // later.
  std::vector<QPointer<QWidget>> list(enable.begin(), enable.end());
  auto* group = new QParallelAnimationGroup(this);
  connect(group, &QAbstractAnimation::finished, this, [this, list] {
    for (const auto& widget : list) {
      if (widget) widget->setEnabled(true);
    }
    spinner_->hide();
  });
  if (fade_in) group->addAnimation(make_fade_animation(fade_in, kFadeWidget, this, 0.0f, 1.0f));
  group->addAnimation(make_fade_animation(spinner_, kFadeSpinner, this, 1.0f, 0.0f));
  group->start(QAbstractAnimation::DeleteWhenStopped);
  // Stopped at once, not after the fade, so a second call during the fade returns early.
  spinner_->stop();
}

void AppWidget::show_error(const std::string& message, const std::string& title) {
  AlertBox box;
  box.setText(title.empty() ? QStringLiteral("StockSync Error\n") : QString::fromStdString(title));
  box.setInformativeText(QString::fromStdString(message));
  run_modal(box);
}

}  // namespace lumidrex::stocksync
