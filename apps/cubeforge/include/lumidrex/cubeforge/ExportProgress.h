#pragma once
// The window that says an export is under way: shown from the program's start to its result,
// so the first export, which builds the GPU program for a minute or more, is not a silence.

#include <QWidget>
#include <functional>
#include <string>

class QLabel;

namespace lumidrex::cubeforge {

// Object names, for the test build that watches the window.
inline constexpr char kProgressName[] = "cubeforge_progress";
inline constexpr char kProgressTextName[] = "cubeforge_progress_text";

class ExportProgress : public QWidget {
 public:
  // A window captioned title, saying that the export is being prepared; not yet shown.
  explicit ExportProgress(const std::string& title);

  // "Exporting <file name> (<index> of <count>)…", with a word on the first export's wait.
  void exporting(const std::string& path, int index, int count);

 private:
  QLabel* text_;
};

// Runs work on a thread of its own while the event loop turns, so the windows stay painted, and
// returns when it has ended. An exception of work is thrown here.
void run_off_gui_thread(const std::function<void()>& work);

}  // namespace lumidrex::cubeforge
