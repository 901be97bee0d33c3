/*
 * Reads the command line, opens the profile window and runs the update until the event loop ends.
 * parse_options turns the arguments into Options, from which the window's title, its size and the
 * fetcher mask follow; run_stocksync then starts the shared fetcher store, opens the container in
 * it and shows the window. Usage errors and --help are answered before the Application object
 * exists, so both work without a display.
 */
#include "lumidrex/stocksync/StockSync.h"

#include <getopt.h>

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/stocksync/FetcherState.h"
#include "lumidrex/stocksync/FetcherWidget.h"
#include "lumidrex/stocksync/TestHooks.h"
#include "lumidrex/ui/Application.h"

namespace lumidrex::stocksync {

const char kUsage[] =
    "Usage: StockSync -c <container> [options]\n"
    "Checks the profile server for new film, print-media and camera profiles, downloads them into\n"
    "the user container and verifies them, showing the progress in a window. The EmulsionFx\n"
    "plug-in starts it from its profile buttons.\n"
    "\n"
    "  -c, --container ID          the user container (default com.lumidrex.test)\n"
    "  -d, --root-path PATH        handed on with the container id wherever the container is opened\n"
    "  -t, --title TEXT            the window title's end (default Lumidrex Plugin)\n"
    "  -p, --disable-camera        leave the camera profiles out\n"
    "  -m, --disable-print-media   leave the print-media profiles out\n"
    "  -i, --sign-without-user-id  accepted and not used\n"
    "      --published-mode        accepted and not used\n"
    "      --scale-mode-off        accepted and not used\n"
    "  -h, --help                  print this text and exit\n"
    "\n"
    "Exit status: 0, or 2 for a command line that cannot be read.\n";

// Gives nullopt for an unknown option or a missing argument, after getopt_long has printed its own
// message. A repeated option keeps its last value, and stray operands are passed over.
std::optional<Options> parse_options(int argc, char** argv) {
  static const option long_options[] = {
      {"container", required_argument, nullptr, 'c'},
      {"root-path", required_argument, nullptr, 'd'},
      {"title", required_argument, nullptr, 't'},
      {"disable-camera", no_argument, nullptr, 'p'},
      {"disable-print-media", no_argument, nullptr, 'm'},
      {"sign-without-user-id", no_argument, nullptr, 'i'},
      {"published-mode", no_argument, nullptr, 'P'},
      {"scale-mode-off", no_argument, nullptr, 'S'},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
  optind = 0;  // a fresh scan, also when called again
  for (int c; (c = ::getopt_long(argc, argv, "c:d:t:pmih", long_options, nullptr)) != -1;) {
    switch (c) {
      case 'c':
        options.container = optarg;
        break;
      case 'd':
        options.root_path = optarg;
        break;
      case 't':
        options.title = optarg;
        break;
      case 'p':
        options.disable_camera = true;
        break;
      case 'm':
        options.disable_print_media = true;
        break;
      case 'h':
        options.help = true;
        break;
      case 'i':
      case 'P':
      case 'S':
        break;
      default:
        return std::nullopt;
    }
  }
  // Also catches an explicit -t "", so the window title never ends after its colon.
  if (options.title.empty()) options.title = "Lumidrex Plugin";
  // Starts from every kind and clears the bits of those left out. Films have no switch, so -pm
  // leaves fetcher_mask_films.
  int mask = fetcher_mask_all;
  if (options.disable_camera) mask &= ~fetcher_mask_cameras;
  if (options.disable_print_media) mask &= ~fetcher_mask_prints;
  options.mask = static_cast<fetcher_mask_mode>(mask);
  return options;
}

QString window_title(const Options& options) {
  QString title = QStringLiteral("Lumidrex Profiles: ") + QString::fromStdString(options.title);
  // Being set is enough: an empty value turns the note on too.
  if (std::getenv("LUMIDREX_TEST_MODE_PROFILES")) title += QStringLiteral(" (profiles test mode)");
  return title;
}

// 480 high with all kinds, 400 once cameras or prints are left out; leaving out both does not
// shrink it further.
QSize window_size(const Options& options) {
  return QSize(720, options.disable_camera || options.disable_print_media ? 400 : 480);
}

int run_stocksync(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  // Before the application object, which needs a display.
  if (!options) {
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const QString title = window_title(*options);
  Application app(argc, argv, title);
  // The message box needs the Application made above, so this case cannot move up to the usage
  // checks. It returns before storages, window or store are set up.
  if (argc == 1) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("StockSync"),
                    QStringLiteral("Please launch StockSync from within the host application"), QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    run_modal(box);
    QApplication::quit();
    return 0;
  }
  platform::install_profile_storages();
  auto* window = new FetcherWidget(options->mask);
  window->setWindowTitle(title);
  window->setWindowIconText(title);
  window->setFixedSize(window_size(*options));
  auto& store = platform::fetcher::state::instance();
  // The mask goes in first, then the container; the store's tests keep the same order.
  store.run(options->mask);
  store.open_container(options->container, options->root_path);
  window->show();
  if (test_hooks().window_shown) test_hooks().window_shown(*window);
  const int result = QApplication::exec();
  // The window has no parent to delete it, and a widget must be gone before its application
  // object.
  delete window;
  // Download jobs may still report to the store: the process ends without destroying it.
  platform::fetcher::state::quit(result);
}

}  // namespace lumidrex::stocksync
