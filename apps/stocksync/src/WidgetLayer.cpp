/*
 * Builds the frame shared by the window's content: a header with the logo on the left and the site
 * button on the right, above content_grid_, which is left empty here. Releasing the site button
 * opens the address from the settings, or hands it to the open_url hook when one is set.
 */
#include "lumidrex/stocksync/WidgetLayer.h"

#include <QDesktopServices>

#include "lumidrex/stocksync/TestHooks.h"
#include "lumidrex/updater/Settings.h"

namespace lumidrex::stocksync {

QUrl open_site_url() { return QUrl(QString::fromStdString(network::read_open_site_url())); }

WidgetLayer::WidgetLayer(QWidget* parent)
    : AppWidget(parent),
      content_grid_(new QGridLayout),
      window_layout_(new QVBoxLayout),
      open_site_(new ImageButton(QStringLiteral("open-site-button"), QSize(110, 28))),
      logo_(new LogoButton(QStringLiteral("logo"), QSize(207, 50))),
      header_grid_(new QGridLayout) {
  window_layout_->setContentsMargins(0, 0, 0, 0);
  header_grid_->setContentsMargins(50, 25, 50, 10);
  content_grid_->setContentsMargins(40, 20, 40, 0);
  open_site_->setProperty("url", true);
  header_grid_->addWidget(logo_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
  header_grid_->addWidget(open_site_, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
  window_layout_->addLayout(header_grid_, 0);
  window_layout_->addStretch(0);
  // Spare height is split 50 to 1 between the content and the stretch below it; the header, with
  // factor 0, keeps its own height.
  window_layout_->addLayout(content_grid_, 50);
  window_layout_->addStretch(1);
  setLayout(window_layout_);
  connect(open_site_, &QPushButton::released, this, [] {
    if (test_hooks().open_url) {
      test_hooks().open_url(open_site_url());
    } else {
      QDesktopServices::openUrl(open_site_url());
    }
  });
}

}  // namespace lumidrex::stocksync
