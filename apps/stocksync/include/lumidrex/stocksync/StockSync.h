#pragma once
// StockSync's start-up: the command line, the window and the store.

#include <QSize>
#include <QString>
#include <optional>
#include <string>

#include "lumidrex/stocksync/Records.h"

namespace lumidrex::stocksync {

// The command line, parsed GNU-style: -c/--container, -d/--root-path, -t/--title with an
// argument; -p/--disable-camera, -m/--disable-print-media, -i/--sign-without-user-id,
// --published-mode and --scale-mode-off (accepted, no effect) and -h/--help without one.
struct Options {
  std::string container = "com.lumidrex.test";
  std::string root_path;
  std::string title;  // "Lumidrex Plugin" when empty
  bool disable_camera = false;
  bool disable_print_media = false;
  bool help = false;  // the usage, nothing else
  fetcher_mask_mode mask = fetcher_mask_all;
};

// The text of --help, for a terminal: no window is needed to print it.
extern const char kUsage[];

// The exit status after a command line that cannot be read (with its message and the usage).
inline constexpr int kUsageError = 2;

// Nothing for an unknown option or a missing argument (the parser has printed its message).
std::optional<Options> parse_options(int argc, char** argv);

// "Lumidrex Profiles: " + title, and " (profiles test mode)" while LUMIDREX_TEST_MODE_PROFILES exists.
QString window_title(const Options& options);
// 720 x 480, or 720 x 400 with cameras or print media switched off.
QSize window_size(const Options& options);

// The program: 0, or kUsageError for a command line it cannot read. --help prints the usage
// and a bad command line its message and the usage, both before a display is needed. Ends the
// process itself once a window was shown (the store's download threads may still run).
int run_stocksync(int argc, char** argv);

}  // namespace lumidrex::stocksync
