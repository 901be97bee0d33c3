// The "data" column of the profile databases: a record's JSON form as MessagePack, read back
// as the storages read a row.
#include <cstdlib>
#include <exception>

#include "FuzzSupport.h"
#include "db/MessagePack.h"
#include "lumidrex/catalogue/camera/ProfileInfo.h"
#include "lumidrex/catalogue/common/ProfileInfo.h"

namespace {

template <class Record>
void read_one(const lumidrex::platform::db::Blob& blob) {
  Record record;
  try {
    record = lumidrex::platform::db::from_data<Record>(blob);
  } catch (const nlohmann::json::exception&) {
    return;
  }
  // Compared as MessagePack bytes: a NaN, which the data column can carry, is never equal to
  // itself, and texts need not be UTF-8.
  const auto again = lumidrex::platform::db::from_data<Record>(lumidrex::platform::db::to_data(record));
  if (nlohmann::json::to_msgpack(again) != nlohmann::json::to_msgpack(record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumidrex::fuzz::set_up_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const lumidrex::platform::db::Blob blob(data, data + size);
  read_one<lumidrex::common::profile::ProfileInfo>(blob);
  read_one<lumidrex::camera::ProfileInfo>(blob);
  return 0;
}
