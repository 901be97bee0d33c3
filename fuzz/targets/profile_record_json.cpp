// Film, print and camera records and the camera references as the profile server sends them.
// A record read from JSON is copied (a copy goes through the JSON form) and must stay equal.
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "lumidrex/catalogue/camera/ProfileInfo.h"
#include "lumidrex/catalogue/camera/References.h"
#include "lumidrex/catalogue/common/ProfileInfo.h"

namespace {

template <class Record>
void read_one(const nlohmann::json& json) {
  Record record;
  try {
    from_json(json, record);
  } catch (const nlohmann::json::exception&) {
    return;
  }
  nlohmann::json written;
  to_json(written, record);
  Record again;
  from_json(written, again);
  // Compared as MessagePack bytes of their JSON forms.
  if (nlohmann::json::to_msgpack(again) != nlohmann::json::to_msgpack(written)) std::abort();
  const Record copy(record);
  if (nlohmann::json::to_msgpack(copy) != nlohmann::json::to_msgpack(written)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumidrex::fuzz::set_up_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto json = nlohmann::json::parse(lumidrex::fuzz::text_of(data, size), nullptr, false);
  if (json.is_discarded()) return 0;
  const auto each = [&](const nlohmann::json& element) {
    read_one<lumidrex::common::profile::ProfileInfo>(element);
    read_one<lumidrex::camera::ProfileInfo>(element);
    try {
      lumidrex::camera::References references;
      from_json(element, references);
    } catch (const nlohmann::json::exception&) {
    }
  };
  each(json);
  if (json.is_array()) {
    for (const auto& element : json) each(element);
  }
  return 0;
}
