#include "lumidrex/cubeforge/Options.h"

#include <getopt.h>

#include <vector>

namespace lumidrex::cubeforge {
namespace {

enum : int { scale_mode_off_option = 1000 };

}  // namespace

Options parse_options(int argc, char** argv) {
  static const option long_options[] = {
      {"title", required_argument, nullptr, 't'},
      {"container", required_argument, nullptr, 'c'},
      {"profile-state-file", required_argument, nullptr, 's'},
      {"gpu-lib-path", required_argument, nullptr, 'p'},
      {"installation-path", required_argument, nullptr, 'i'},
      {"scale-mode-off", no_argument, nullptr, scale_mode_off_option},
      {nullptr, 0, nullptr, 0}};
  // getopt permutes its vector; the caller's stays as it was for the application object.
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  Options options;
  opterr = 0;
  optind = 0;  // a full restart of the scan, also after an earlier parse
  for (int c; (c = getopt_long(argc, args.data(), "t:c:s:p:i:", long_options, nullptr)) != -1;) {
    switch (c) {
      case 't': options.title = optarg; break;
      case 'c': options.container = optarg; break;
      case 's': options.state_file = optarg; break;
      case 'p': options.gpu_lib_path = optarg; break;
      case 'i': options.installation_path = optarg; break;
      case scale_mode_off_option: options.scale_mode_off = true; break;
      default: break;  // unknown, or missing its argument
    }
  }
  return options;
}

}  // namespace lumidrex::cubeforge
