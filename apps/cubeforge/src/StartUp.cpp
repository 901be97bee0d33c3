/*
 * Takes one CubeForge run from the command line to an exit status. run_cubeforge checks the
 * options and the state file, opens the user container, loads the look and asks where to save;
 * each chosen path then gets its own LUT file. The order matters: the container is needed to load
 * the look, and the captions found through it feed both the suggested file name and the LUTs. A
 * failure before the save dialog shows an error box and ends the run with -1.
 */
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/User.h"
#include "lumidrex/cubeforge/CubeForge.h"
#include "lumidrex/cubeforge/ExportProgress.h"
#include "lumidrex/cubeforge/LookExport.h"
#include "lumidrex/cubeforge/Modals.h"
#include "lumidrex/cubeforge/Options.h"
#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/state/State.h"
#include "lumidrex/state/TransformRegistry.h"
#include "lumidrex/ui/Application.h"

namespace lumidrex::cubeforge {
namespace {

// Returned from main, -1 reaches the shell as 255, its low eight bits.
constexpr int kFailed = -1;

// Hides the progress window before the modal box opens, and returns the status so that a caller
// can report and leave in one statement.
int fail(Modals& modals, ExportProgress& progress, const std::string& message) {
  progress.hide();
  show_error(modals, message);
  return kFailed;
}

// Why the state file cannot be read as a file, before it is opened (a FIFO would block).
std::string state_file_problem(const std::string& path) {
  std::error_code ec;
  // The error_code overload does not throw. A missing path passes as no problem: exists() is false
  // for it, the result is empty, and the caller's attempt to open the file reports it.
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::directory) return "Profile state file " + path + " is a directory";
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return "Profile state file " + path + " is not a regular file";
  return {};
}

}  // namespace

// A missing film profile is an error, and so is a missing camera profile when the input is a
// camera. The captions are complete only when a value is returned.
expected<LutCaptions, std::string> find_captions(const State& look, const platform::User& user) {
  LutCaptions captions;
  const auto film = user.get_film_storage()->get_profile(look.film.profile.id, -1);
  if (!film) return unexpected(std::string("Film profile is not found"));
  captions.film_caption = film->caption;

  const auto print = user.get_print_storage()->get_profile(look.print_options.print_media.profile.id, -1);
  // A look without a known print profile is still exported, with "-" as its print caption.
  captions.print_caption = print ? print->caption : "-";

  if (look.input.space.type == QVRT_Camera) {
    const auto camera = user.get_camera_storage()->get_profile_by_hash(look.input.camera.profile.id_hash, -1);
    if (!camera) return unexpected(std::string(kLutHint));
    captions.source_name = camera->caption;
  } else {
    captions.source_name = look.input.space.name;
  }
  return captions;
}

std::unique_ptr<QFileDialog> make_save_dialog(const std::string& title, const std::string& file_name) {
  auto dialog = std::make_unique<QFileDialog>(nullptr, QString::fromStdString(title), QDir::homePath(),
                                              QStringLiteral("*.cube"));
  dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  dialog->selectFile(QString::fromStdString(file_name));
  dialog->setLabelText(QFileDialog::FileName, QStringLiteral("LUT File"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  return dialog;
}

int run_cubeforge(int argc, char** argv, Modals& modals) {
  const Options options = parse_options(argc, argv);
  // Before the application object, which needs a display.
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  configure_export_process();
  Application application(argc, argv, QString::fromStdString(options.title));
  // From the start to the result: the first export waits for the GPU program to be built.
  ExportProgress progress(options.title);
  progress.show();

  if (options.state_file.empty()) return fail(modals, progress, "Profile state file is not defined");
  if (options.installation_path.empty()) return fail(modals, progress, "Installation path is not defined");
  if (const std::string problem = state_file_problem(options.state_file); !problem.empty())
    return fail(modals, progress, problem);
  utf8::ifstream state_stream(options.state_file);
  if (!state_stream) return fail(modals, progress, "Profile state file " + options.state_file + " has not found");

  // The id comes from the command line: one that cannot name a container folder is refused.
  const auto user = platform::open_user(options.container, 0);
  if (!user) return fail(modals, progress, "User container " + options.container + ": " + user.error().message());
  // Without the folder every export would build the OpenCL program again.
  if (const Error error = set_container_opencl_cache_dir((*user)->get_container_dir()))
    log_error(true, "CubeForge: OpenCL cache folder: %s", error.message().c_str());
  add_print_profiles(**user);

  State look;
  const auto spaces = std::make_shared<processor::video::StreamInputPlugin>();
  if (const Error error = look.load_state(state_stream, **user, spaces)) {
    // A profile the container lacks gets the hint; a file that cannot be read says why.
    const bool missing_profile = error.value() == static_cast<int>(ErrorCode::not_found);
    // The status from fail is dropped because the log line must still follow: the box may show
    // only the general hint, while the log keeps the underlying error.
    fail(modals, progress,
         missing_profile ? std::string(kLutHint)
                         : "Profile state file " + options.state_file + " cannot be read: " + error.message());
    log_error(true, "CubeForge error: %s", error.message().c_str());
    return kFailed;
  }
  const auto captions = find_captions(look, **user);
  if (!captions) return fail(modals, progress, captions.error());
  // Checked before the dialog opens, so nobody picks a name for a LUT that cannot be made. The
  // count also goes into the suggested file name.
  const int points = states::export_lut_points(look.export_options.options.resolution);
  if (points == 0) return fail(modals, progress, "The LUT size of the look is not one of 17, 33 and 65 points");

  const auto dialog = make_save_dialog(options.title, default_lut_file_name(*captions, points));
  // Cancelling gives an empty list: the loop is skipped, written stays true and the run returns 0.
  const QStringList paths = modals.run(*dialog);
  bool written = true;
  for (int i = 0; i < paths.size(); ++i) {
    // The position is counted from one: two paths are announced as 1 of 2 and 2 of 2.
    progress.exporting(paths[i].toStdString(), i + 1, static_cast<int>(paths.size()));
    progress.show();
    // The &= operator does not short-circuit, so a failed file does not stop the ones after it,
    // yet one failure is enough to make the exit status -1.
    written &= generate_lut_file(paths[i].toStdString(), look, *captions, **user, modals, progress);
  }
  progress.hide();
  return written ? 0 : kFailed;
}

}  // namespace lumidrex::cubeforge
