// Test helper: writes log lines from several threads, or checks what a disabled error does.
// Usage: log_writer lines <threads> <lines-per-thread> <tag> | log_writer disabled-error

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "lumidrex/core/Log.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "disabled-error") == 0) {
    lumidrex::log_error(false, "must not appear %d", 1);
    return 0;
  }
  if (argc != 5 || std::strcmp(argv[1], "lines") != 0) return 2;
  const int threads = std::atoi(argv[2]);
  const int lines = std::atoi(argv[3]);
  const char* tag = argv[4];
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([=] {
      for (int i = 0; i < lines; ++i) {
        if (i % 2)
          lumidrex::log_error(true, " *** %s thread=%d line=%d padding=%s", tag, t, i, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
        else
          lumidrex::log_info(" *** %s thread=%d line=%d padding=%s", tag, t, i, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
      }
    });
  }
  for (auto& w : workers) w.join();
  return 0;
}
