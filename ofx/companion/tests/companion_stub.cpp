// Stands in for CubeForge and StockSync. Into the folder named by STUB_RECORD it writes
// "args" (its arguments, each ended by a NUL byte), "env" (QT_SCALE_FACTOR, or "unset"),
// and for "--profile-state-file" a copy of that file, "state.json", and its mode in octal,
// "state.mode". It exits with the status in STUB_EXIT (0 when unset), or is killed by SIGKILL
// when STUB_EXIT is "kill".

#include <sys/stat.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("STUB_RECORD");
  if (!record) return 3;
  const std::filesystem::path folder = record;
  std::filesystem::create_directories(folder);
  {
    std::ofstream args(folder / "args", std::ios::binary);
    for (int i = 1; i < argc; ++i) args << argv[i] << '\0';
  }
  const char* scale = std::getenv("QT_SCALE_FACTOR");
  std::ofstream(folder / "env") << (scale ? scale : "unset");
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) != "--profile-state-file") continue;
    struct stat info {};
    if (::stat(argv[i + 1], &info) == 0) {
      char mode[16];
      std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(info.st_mode & 07777));
      std::ofstream(folder / "state.mode") << mode;
      std::filesystem::copy_file(argv[i + 1], folder / "state.json");
    }
  }
  const char* status = std::getenv("STUB_EXIT");
  if (status && std::string(status) == "kill") std::raise(SIGKILL);
  return status ? std::atoi(status) : 0;
}
