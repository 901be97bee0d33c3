#pragma once
// The header-plus-content frame of StockSync's progress display: the logo and the open-site
// button above a content grid that subclasses fill.

#include <QGridLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "lumidrex/stocksync/AppWidget.h"
#include "lumidrex/stocksync/Buttons.h"

namespace lumidrex::stocksync {

// The maker's web site, opened by the open-site button: the deployment settings' open_site_url,
// read at each press.
QUrl open_site_url();

class WidgetLayer : public AppWidget {
  Q_OBJECT

 public:
  explicit WidgetLayer(QWidget* parent);

  ImageButton* open_site_button() const { return open_site_; }
  LogoButton* logo() const { return logo_; }

 protected:
  QGridLayout* content_grid_;  // layouts belong to the layout they are in

 private:
  QVBoxLayout* window_layout_;
  ImageButton* open_site_;
  LogoButton* logo_;
  QGridLayout* header_grid_;
};

}  // namespace lumidrex::stocksync
