/*
 * Turns the command line into an Options value and holds the help text. parse_options lets
 * getopt_long walk a private copy of the arguments and stores each recognised option in its field.
 * It reports nothing itself: a bad option is skipped, and checking for required values is left to
 * the caller.
 */
#include "lumidrex/cubeforge/Options.h"

#include <getopt.h>

#include <vector>

namespace lumidrex::cubeforge {
namespace {

// Lies above every character code, so getopt_long's return value for this option cannot collide
// with a short option's letter.
enum : int { scale_mode_off_option = 1000 };

}  // namespace

const char kUsage[] =
    "Usage: CubeForge -s <state file> -i <installation folder> [options]\n"
    "Writes the look of an EmulsionFx state file into .cube LUT files chosen in a save dialog.\n"
    "\n"
    "  -s, --profile-state-file FILE  the look to export (required)\n"
    "  -i, --installation-path DIR    the EmulsionFx.ofx.bundle folder (required)\n"
    "  -c, --container ID             the user container (default com.lumidrex.film_zenn.v7)\n"
    "  -t, --title TEXT               the caption of the program's windows\n"
    "  -p, --gpu-lib-path PATH        accepted and not used\n"
    "      --scale-mode-off           accepted and not used\n"
    "  -h, --help                     print this text and exit\n"
    "\n"
    "Exit status: 0 when the files were written or the dialog was cancelled, 255 after an error box.\n";

Options parse_options(int argc, char** argv) {
  static const option long_options[] = {
      {"title", required_argument, nullptr, 't'},
      {"container", required_argument, nullptr, 'c'},
      {"profile-state-file", required_argument, nullptr, 's'},
      {"gpu-lib-path", required_argument, nullptr, 'p'},
      {"installation-path", required_argument, nullptr, 'i'},
      {"scale-mode-off", no_argument, nullptr, scale_mode_off_option},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0}};
  // getopt permutes its vector; the caller's stays as it was for the application object.
  std::vector<char*> args(argv, argv + argc);
  // An argument vector ends with a null pointer that argc does not count, so the copy needs its
  // own.
  args.push_back(nullptr);
  Options options;
  // Keeps getopt from printing its own messages to stderr.
  opterr = 0;
  optind = 0;  // a full restart of the scan, also after an earlier parse
  for (int c; (c = getopt_long(argc, args.data(), "t:c:s:p:i:h", long_options, nullptr)) != -1;) {
    switch (c) {
      // A repeated option overwrites the earlier value: after "-t A -t B" the title is B.
      case 't': options.title = optarg; break;
      case 'c': options.container = optarg; break;
      case 's': options.state_file = optarg; break;
      case 'p': options.gpu_lib_path = optarg; break;
      case 'i': options.installation_path = optarg; break;
      case scale_mode_off_option: options.scale_mode_off = true; break;
      case 'h': options.help = true; break;
      default: break;  // unknown, or missing its argument
    }
  }
  return options;
}

}  // namespace lumidrex::cubeforge
