#include "XmpToolkit.h"

#include <exiv2/exiv2.hpp>

#include <mutex>
#include <string>

#include "lumidrex/core/Log.h"

namespace lumidrex::platform::impl {
namespace {

// Exiv2 writes its warnings and errors to standard error unless given a handler: they go
// into our log instead.
void log_exiv2_message(int level, const char* text) {
  std::string message = text ? text : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  log_error(true, " *** Exiv2 %s: %s", level >= Exiv2::LogMsg::error ? "error" : "warning", message.c_str());
}

void route_exiv2_messages() {
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::LogMsg::setHandler(&log_exiv2_message); });
}

// Recursive: the toolkit calls back into the lock while a decode already holds it.
std::recursive_mutex& toolkit_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

void lock_toolkit(void* data, bool lock) {
  auto* mutex = static_cast<std::recursive_mutex*>(data);
  if (lock) {
    mutex->lock();
  } else {
    mutex->unlock();
  }
}

struct ToolkitSession {
  ToolkitSession() { Exiv2::XmpParser::initialize(&lock_toolkit, &toolkit_mutex()); }
  ~ToolkitSession() { Exiv2::XmpParser::terminate(); }
  ToolkitSession(const ToolkitSession&) = delete;
  ToolkitSession& operator=(const ToolkitSession&) = delete;
};

}  // namespace

int decode_xmp_packet(const std::string& packet, XmpDatums& datums) {
  route_exiv2_messages();
  std::lock_guard<std::recursive_mutex> lock(toolkit_mutex());
  ToolkitSession session;
  Exiv2::XmpData data;
  const int result = Exiv2::XmpParser::decode(data, packet);
  if (result != 0) return result;
  for (const auto& datum : data) {
    datums.emplace_back(datum.key(), std::unique_ptr<Exiv2::Value>(datum.value().clone().release()));
  }
  return 0;
}

}  // namespace lumidrex::platform::impl
