/*
 * Decodes an XMP packet into key and value pairs through Exiv2, holding one process-wide mutex
 * from toolkit start-up to shutdown.
 */
#include "XmpToolkit.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace lumidrex::platform::impl {
namespace {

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
  std::lock_guard<std::recursive_mutex> lock(toolkit_mutex());
  // Declared after the lock, so it is destroyed first and terminate() still runs under the mutex.
  ToolkitSession session;
  Exiv2::XmpData data;
  const int result = Exiv2::XmpParser::decode(data, packet);
  // A failed decode returns Exiv2's code and leaves datums as it was.
  if (result != 0) return result;
  for (const auto& datum : data) {
    // Cloned because data dies with this call; release() hands ownership to the unique_ptr.
    datums.emplace_back(datum.key(), std::unique_ptr<Exiv2::Value>(datum.value().clone().release()));
  }
  return 0;
}

}  // namespace lumidrex::platform::impl
