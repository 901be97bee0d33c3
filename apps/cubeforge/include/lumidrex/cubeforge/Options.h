#pragma once
// CubeForge's command line.

#include <string>

namespace lumidrex::cubeforge {

struct Options {
  std::string title = "Lumidrex Profiles Downloader";   // -t, --title
  std::string container = "com.lumidrex.film_zenn.v7";  // -c, --container
  std::string state_file;                               // -s, --profile-state-file
  std::string gpu_lib_path;                             // -p, --gpu-lib-path; nothing reads it
  std::string installation_path;                        // -i, --installation-path
  bool scale_mode_off = false;                          // --scale-mode-off; no effect
  bool help = false;                                    // -h, --help: the usage, nothing else
};

// The text of --help, for a terminal: no window is needed to print it.
extern const char kUsage[];

// GNU options in order, a later one replacing an earlier value. Unknown options, options
// without their argument and arguments that are not options are ignored, without a message.
// argv is not changed.
Options parse_options(int argc, char** argv);

}  // namespace lumidrex::cubeforge
