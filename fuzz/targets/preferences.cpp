// preferences.json of a user container: decoded on every read, the access token unprotected,
// and a read-modify-write that stores one more property.
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "lumidrex/core/User.h"

namespace {
std::shared_ptr<lumidrex::platform::User> user;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumidrex::fuzz::set_up_environment();
  auto made = lumidrex::platform::User::create("fuzz-preferences", 0);
  if (!made) std::abort();
  user = *made;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumidrex::platform;
  lumidrex::fuzz::write_bytes(user->get_preferences_path(), lumidrex::fuzz::text_of(data, size));
  (void)user->check_preferences();
  (void)user->get_preference(access_token_key);
  (void)user->get_preference(rest_url_key);
  (void)user->set_preference(json("https://profiles.example/api"), rest_url_key);
  (void)user->get_preference(access_token_key);
  return 0;
}
