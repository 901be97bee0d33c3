// A sample window of the widget kit, for looking at the style. With --screenshot <folder>
// it saves <name>.png of the window and <name>-alert.png of an error box, then quits.
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

#include "lumidrex/ui/AlertBox.h"
#include "lumidrex/ui/Application.h"
#include "lumidrex/ui/ImageView.h"
#include "lumidrex/ui/SliderTextInput.h"
#include "lumidrex/ui/TextEdit.h"
#include "lumidrex/ui/Tool.h"
#include "lumidrex/ui/ToolHeader.h"

using namespace lumidrex::ui;

namespace {

QImage sample_image() {
  QImage image(320, 180, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, 320, 0);
  g.setColorAt(0, QColor(20, 30, 60));
  g.setColorAt(0.5, QColor(200, 120, 60));
  g.setColorAt(1, QColor(240, 220, 180));
  p.fillRect(image.rect(), g);
  p.setBrush(QColor(255, 250, 230));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(230, 70), 28, 28);
  return image;
}

// Returns a window without a parent, which the caller must delete. The widgets put into its
// layouts become its children and are deleted with it.
QWidget* build_window() {
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Widget kit sample"));
  auto* layout = new QGridLayout(window);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);

  auto* title = new QLabel(QStringLiteral("Lumidrex widget kit"));
  title->setProperty("accented", true);
  layout->addWidget(title, 0, 0, 1, 2);

  auto* tools = new QVBoxLayout;
  auto* grain = new Tool(QStringLiteral("Grain"), 0, 120);
  auto* body = new QVBoxLayout(grain->body());
  body->addWidget(new SliderTextInput(0, 100, 20));
  body->addWidget(new SliderTextInput(1, 48, 12));
  auto* halation = new Tool(QStringLiteral("Halation"), 1, 120);
  auto* bloom = new Tool(QStringLiteral("Bloom"), 3, 120);
  // Invoked by name through the meta-object, as a header click would do it.
  QMetaObject::invokeMethod(bloom, "handleHeaderClicked");  // shown collapsed
  tools->addWidget(grain);
  tools->addWidget(halation);
  tools->addWidget(bloom);
  // Takes up the spare height, so the tools stay together at the top of their column.
  tools->addStretch();
  // Spans rows 1 to 4 of the left column, beside the radio buttons, image view, progress bar and
  // edits, which each take one row on the right.
  layout->addLayout(tools, 1, 0, 4, 1);

  auto* radios = new QVBoxLayout;
  auto* on = new QRadioButton(QStringLiteral("Film profile"));
  on->setChecked(true);
  auto* off = new QRadioButton(QStringLiteral("Print profile"));
  // Radio buttons with the same parent exclude each other by default. Without that, this one can
  // be checked while the first stays checked.
  off->setAutoExclusive(false);
  auto* disabled = new QRadioButton(QStringLiteral("Camera profile"));
  disabled->setEnabled(false);
  radios->addWidget(on);
  radios->addWidget(off);
  radios->addWidget(disabled);
  layout->addLayout(radios, 1, 1);

  auto* view = new ImageView;
  view->setMinimumSize(320, 180);
  view->set_image(sample_image());
  view->fit_to_window();
  layout->addWidget(view, 2, 1);

  auto* progress = new QProgressBar;
  progress->setProperty("invert", false);
  progress->setValue(60);
  layout->addWidget(progress, 3, 1);

  auto* edits = new QHBoxLayout;
  auto* line = new QLineEdit(QStringLiteral("Kodak 5219"));
  auto* text_edit = new TextEdit;
  text_edit->setText(QStringLiteral("0.75"));
  edits->addWidget(line);
  edits->addWidget(text_edit);
  layout->addLayout(edits, 4, 1);

  auto* buttons = new QHBoxLayout;
  auto* spinner = new QLabel;
  // The label is made the movie's parent because setMovie takes no ownership; the movie is then
  // deleted with the label.
  auto* movie = new QMovie(QStringLiteral(":/images/spinner.gif"), QByteArray(), spinner);
  spinner->setMovie(movie);
  // The size at which ui_assets draws spinner.gif.
  spinner->setFixedSize(207, 30);
  movie->start();
  auto* close = new QPushButton(QStringLiteral("Close"));
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setEnabled(false);
  buttons->addWidget(close);
  buttons->addStretch();
  buttons->addWidget(spinner);
  buttons->addWidget(ok);
  layout->addLayout(buttons, 5, 0, 1, 2);
  QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
  return window;
}

// Copies the widget's frame rectangle from the screen instead of rendering the widget, so the
// window's title bar and borders are included. The widget must be visible and uncovered at that
// moment.
bool save_grab(QWidget* widget, const QString& path) {
  const QRect frame = widget->frameGeometry();
  const QPixmap shot = widget->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  if (shot.save(path)) return true;
  std::fprintf(stderr, "ui_sample: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QString folder, name = QStringLiteral("window");
  // Stops one short of the end, so argv[i + 1] is a real argument. It runs before the Application
  // is built, since Qt removes the options it recognises from argv.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0) folder = QString::fromLocal8Bit(argv[i + 1]);
    if (std::strcmp(argv[i], "--name") == 0) name = QString::fromLocal8Bit(argv[i + 1]);
  }
  Application app(argc, argv, QStringLiteral("Widget kit sample"));
  QWidget* window = build_window();
  window->show();
  if (folder.isEmpty()) {
    // The result is held so that the window can be deleted while the Application still exists.
    const int result = QApplication::exec();
    delete window;
    return result;
  }

  // The timer callbacks capture this and the other locals by reference. That holds because they
  // run inside the exec call below, which ends before the locals do.
  int status = 0;
  AlertBox alert;
  alert.setText(QStringLiteral("Lumidrex CubeForge error"));
  alert.setInformativeText(QStringLiteral(
      "To generate a LUT,  please select the color space of the timeline or the Camera Profile in the Input "
      "section,  and check if a Film Profile is selected"));
  const QDir out(folder);
  // The delay lets the window appear and paint, as the grab reads what is on the screen.
  QTimer::singleShot(800, [&] {
    // A failed save only sets the status. The sequence must go on to quit, or exec would not
    // return.
    if (!save_grab(window, out.filePath(name + ".png"))) status = 1;
    alert.show();
    // Started only once the error box is shown, so the box gets its own 500 ms to paint; the
    // second grab comes about 1.3 s after the start.
    QTimer::singleShot(500, [&] {
      if (!save_grab(&alert, out.filePath(name + "-alert.png"))) status = 1;
      QApplication::quit();
    });
  });
  QApplication::exec();
  delete window;
  return status;
}
