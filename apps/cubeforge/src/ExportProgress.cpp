#include "lumidrex/cubeforge/ExportProgress.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <thread>

namespace lumidrex::cubeforge {

// A dialog's frame with a title and no close button: the window goes when the export does.
ExportProgress::ExportProgress(const std::string& title)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QString::fromLatin1(kProgressName));
  setWindowTitle(QString::fromStdString(title));
  text_ = new QLabel(QStringLiteral("Preparing the LUT export…"), this);
  text_->setObjectName(QString::fromLatin1(kProgressTextName));
  text_->setWordWrap(true);
  auto* busy = new QProgressBar(this);
  busy->setRange(0, 0);  // no steps to count: a moving bar
  busy->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(14);
  layout->addWidget(text_);
  layout->addWidget(busy);
  setFixedSize(460, 150);
}

void ExportProgress::exporting(const std::string& path, int index, int count) {
  const std::string name = std::filesystem::path(path).filename().string();
  QString text = QStringLiteral("Exporting %1").arg(QString::fromStdString(name));
  if (count > 1) text += QStringLiteral(" (%1 of %2)").arg(index).arg(count);
  text += QStringLiteral(
      "…\nThe first export on a computer builds the GPU program, which can take a minute or more.");
  text_->setText(text);
}

void run_off_gui_thread(const std::function<void()>& work) {
  QEventLoop loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued: a quit posted before the loop runs still ends it.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lumidrex::cubeforge
