// Replies of the profile server: the JSON-RPC body, its result or error, the download
// addresses completed with a query, and the records and benchmark numbers read from the result.
#include "FuzzSupport.h"
#include "lumidrex/catalogue/camera/ProfileInfo.h"
#include "lumidrex/catalogue/camera/References.h"
#include "lumidrex/catalogue/common/ProfileInfo.h"
#include "lumidrex/updater/Benchmark.h"
#include "lumidrex/updater/Replies.h"

namespace {

using lumidrex::network::json;

template <class Call>
void guarded(Call&& call) {
  try {
    call();
  } catch (const json::exception&) {
    // The callers turn the library's exceptions into errors.
  }
}

void read_benchmarks(const json& value) {
  guarded([&] {
    lumidrex::benchmark::Resolution resolution;
    (void)lumidrex::benchmark::read_json(value, resolution);
  });
  guarded([&] {
    lumidrex::benchmark::Hardware hardware;
    if (!lumidrex::benchmark::read_json(value, hardware)) (void)lumidrex::benchmark::to_json(hardware);
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumidrex::fuzz::set_up_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumidrex::network;
  json body;
  try {
    body = parse_reply_body(std::string(lumidrex::fuzz::text_of(data, size)));
  } catch (const json::exception&) {
    return 0;
  }
  lumidrex::expected<json> result = lumidrex::unexpected(lumidrex::Error(lumidrex::ErrorCode::failure, "no reply"));
  guarded([&] { result = read_reply(body, lumidrex::Error(lumidrex::ErrorCode::failure, "own")); });
  if (!result) return 0;
  guarded([&] { (void)complete_download_addresses(*result, "client=fuzz&v=1"); });
  guarded([&] { (void)read_records<lumidrex::common::profile::ProfileInfo>(*result); });
  guarded([&] { (void)read_records<lumidrex::camera::ProfileInfo>(*result); });
  guarded([&] {
    lumidrex::camera::References references;
    from_json(*result, references);
  });
  read_benchmarks(*result);
  if (result->is_array()) {
    for (const auto& element : *result) read_benchmarks(element);
  }
  return 0;
}
