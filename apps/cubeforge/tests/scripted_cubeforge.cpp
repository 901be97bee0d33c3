// CubeForge with its modal windows answered from a script: the program's code with
// ScriptedModals in place of ExecModals, for tests and screenshots only.
//
// CUBEFORGE_SCRIPT names a JSON file {"record": <file>, "save": [paths] or null,
// "screenshots": <folder, optional>}. Each modal window appends one JSON line to the record:
// {"kind": "alert", "text", "informative", "buttons"} or {"kind": "save", "caption",
// "directory", "file", "label", "filter", "accept_save"}. Boxes are closed with their Close
// button; the dialog is cancelled for a null "save", else accepted with those paths. With
// "screenshots", each window is shown for a moment and saved as <folder>/cubeforge-<n>.png.
//
// The progress window adds {"kind": "progress", "event": "shown" | "hidden" | "painted",
// "exported": [whether each path of "save" exists then]} when it is shown, when it is hidden
// and when its text is painted anew ("text" then holds it). With "screenshots", its first
// export text is photographed too.

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "lumidrex/cubeforge/CubeForge.h"
#include "lumidrex/cubeforge/ExportProgress.h"
#include "lumidrex/cubeforge/Modals.h"
#include "lumidrex/ui/AlertBox.h"

namespace {

using nlohmann::json;

class ScriptedModals : public lumidrex::cubeforge::Modals {
 public:
  explicit ScriptedModals(json script) : script_(std::move(script)) {}

  void run(AlertBox& box) override {
    append({{"kind", "alert"},
            {"text", box.text().toStdString()},
            {"informative", box.informativeText().toStdString()},
            {"buttons", static_cast<int>(box.standardButtons())}});
    photograph(box, "alert");
    QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Close)->click(); });
    box.exec();
  }

  QStringList run(QFileDialog& dialog) override {
    const QStringList files = dialog.selectedFiles();
    append({{"kind", "save"},
            {"caption", dialog.windowTitle().toStdString()},
            {"directory", dialog.directory().absolutePath().toStdString()},
            {"file", files.isEmpty() ? std::string() : QFileInfo(files.front()).fileName().toStdString()},
            {"label", dialog.labelText(QFileDialog::FileName).toStdString()},
            {"filter", dialog.nameFilters().join(QStringLiteral(";")).toStdString()},
            {"accept_save", dialog.acceptMode() == QFileDialog::AcceptSave}});
    photograph(dialog, "save");
    const json& save = script_.value("save", json());
    // done() skips the dialog's own checks, which could open a further box.
    const int result = save.is_array() ? QDialog::Accepted : QDialog::Rejected;
    QTimer::singleShot(0, &dialog, [&dialog, result] { static_cast<QDialog&>(dialog).done(result); });
    if (dialog.exec() != QDialog::Accepted) return {};
    QStringList paths;
    for (const auto& path : save) paths << QString::fromStdString(path.get<std::string>());
    return paths;
  }

  // A line about the progress window, with which of the paths to save exist now.
  void progress(const char* event, const QString& text = {}) {
    json exported = json::array();
    if (script_.value("save", json()).is_array())
      for (const auto& path : script_["save"]) exported.push_back(std::filesystem::exists(path.get<std::string>()));
    json line = {{"kind", "progress"}, {"event", event}, {"exported", exported}};
    if (!text.isEmpty()) line["text"] = text.toStdString();
    append(line);
  }

  void photograph_progress(QWidget& window) {
    if (!script_.contains("screenshots") || progress_shot_) return;
    progress_shot_ = true;
    QTimer::singleShot(0, &window, [this, &window] { save_shot(window, "progress"); });
  }

 private:
  void append(const json& line) {
    std::ofstream(script_.at("record").get<std::string>(), std::ios::app) << line.dump() << '\n';
  }

  void photograph(QWidget& window, const char* kind) {
    if (!script_.contains("screenshots")) return;
    window.show();
    QEventLoop wait;
    QTimer::singleShot(800, &wait, &QEventLoop::quit);
    wait.exec();
    save_shot(window, kind);
    window.hide();
  }

  void save_shot(QWidget& window, const char* kind) {
    const QRect frame = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const std::string path =
        script_["screenshots"].get<std::string>() + "/cubeforge-" + std::to_string(++shots_) + "-" + kind + ".png";
    if (!shot.save(QString::fromStdString(path))) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }

  json script_;
  int shots_ = 0;
  bool progress_shot_ = false;
};

ScriptedModals* scripted = nullptr;

// Watches the progress window's showing, hiding and painting of a new text, application-wide.
class ProgressWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QString name = object->objectName();
    if (name == QLatin1String(lumidrex::cubeforge::kProgressName)) {
      if (event->type() == QEvent::Show) scripted->progress("shown");
      if (event->type() == QEvent::Hide) scripted->progress("hidden");
    } else if (name == QLatin1String(lumidrex::cubeforge::kProgressTextName) && event->type() == QEvent::Paint) {
      const QString text = static_cast<QLabel*>(object)->text();
      if (text != painted_) {
        painted_ = text;
        scripted->progress("painted", text);
        if (text.startsWith(QStringLiteral("Exporting")))
          scripted->photograph_progress(*static_cast<QWidget*>(object)->window());
      }
    }
    return false;
  }

 private:
  QString painted_;
};

// Runs when the program makes its application object.
void watch_progress() {
  if (scripted) qApp->installEventFilter(new ProgressWatch(qApp));
}
Q_COREAPP_STARTUP_FUNCTION(watch_progress)

}  // namespace

int main(int argc, char** argv) {
  const char* script_path = std::getenv("CUBEFORGE_SCRIPT");
  if (!script_path) {
    std::fputs("CUBEFORGE_SCRIPT is not set\n", stderr);
    return 3;
  }
  std::ifstream in(script_path);
  ScriptedModals modals(json::parse(in));
  scripted = &modals;
  return lumidrex::cubeforge::run_cubeforge(argc, argv, modals);
}
