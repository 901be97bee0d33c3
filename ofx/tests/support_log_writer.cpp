// Test helper: writes one error line to the support log named by OFX_PLUGIN_LOGFILE.
// Usage: support_log_writer <text>

#include "lumidrex/ofx/support/Log.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  OFX::Log::error(true, "%s", argv[1]);
  return 0;
}
