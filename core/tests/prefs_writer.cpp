// Test helper: sets <count> properties "<prefix><i>" = i in one container.
// Usage: prefs_writer <container id> <prefix> <count>   (container base from LUMIDREX_USER_LOCAL)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lumidrex/core/UserHolder.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  lumidrex::platform::UserHolder holder(argv[1], 0);
  const int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    if (auto e = holder.set_preference(i, argv[2] + std::to_string(i))) {
      std::fprintf(stderr, "%s\n", e.message().c_str());
      return 1;
    }
  }
  return 0;
}
