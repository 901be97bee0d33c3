// The profile-server settings of a user (profile-server.json), read as the client starts.
#include "FuzzSupport.h"
#include "lumidrex/updater/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumidrex::fuzz::set_up_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lumidrex::fuzz::write_bytes(lumidrex::network::deployment_settings_path(), lumidrex::fuzz::text_of(data, size));
  // A clear key is replaced by its protected form, so the second read sees the rewritten file.
  (void)lumidrex::network::read_deployment_settings();
  (void)lumidrex::network::read_deployment_settings();
  return 0;
}
