// The message, progress and memory suites.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Suites.h"
#include "lumidrex/ofxhost/Effect.h"
#include "lumidrex/ofxhost/Host.h"

namespace lumidrex::ofxhost {
namespace {

// Lets post refuse a type outside the six standard ones before it logs anything.
bool known_type(const std::string& type) {
  for (const char* t : {kOfxMessageFatal, kOfxMessageError, kOfxMessageWarning, kOfxMessageMessage,
                        kOfxMessageLog, kOfxMessageQuestion})
    if (type == t) return true;
  return false;
}

std::string format_text(const char* format, va_list args) {
  if (!format) return {};
  va_list copy;
  // The first pass only measures and uses up its argument list, so it works on a copy and leaves
  // args for the second.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  // The measured length excludes the terminator. For "gain %d" with 12 it is 7, so 8 bytes are
  // allocated and the string is cut back to 7.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// The host behind a handle (an effect, or null for the current host) and the record target.
Host* host_of(void* handle, std::string& target) {
  // An effect handle fills in the target. A null handle means the current host and leaves the
  // target empty, and an unrecognized handle gives no host.
  if (Effect* effect = Effect::from(handle)) {
    target = effect->target();
    return &effect->host();
  }
  return handle ? nullptr : Host::current();
}

// Shared by both message calls. A bad handle or type returns before logging, so only accepted
// messages reach the host's records.
OfxStatus post(void* handle, const char* type, const char* id, bool persistent, const char* format, va_list args) {
  std::string target;
  Host* host = host_of(handle, target);
  if (!host || !type) return kOfxStatErrBadHandle;
  if (!known_type(type)) return kOfxStatErrValue;
  host->record(MessageRecord{target, type, id ? id : "", format_text(format, args), persistent});
  // Nobody is there to answer, so a question returns the reply configured in the host options.
  if (std::string(type) == kOfxMessageQuestion) return host->options().question_reply;
  return kOfxStatOK;
}

OfxStatus message(void* handle, const char* type, const char* id, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const OfxStatus status = post(handle, type, id, false, format, args);
  va_end(args);
  return status;
}

OfxStatus set_persistent_message(void* handle, const char* type, const char* id, const char* format, ...) {
  // Persistent messages belong to an effect, so the null handle that message accepts is refused
  // here.
  if (!Effect::from(handle)) return kOfxStatErrBadHandle;
  va_list args;
  va_start(args, format);
  const OfxStatus status = post(handle, type, id, true, format, args);
  va_end(args);
  return status;
}

// Logs progress and clear calls as messages with their own type text, bypassing known_type, which
// would reject them.
OfxStatus record_event(void* handle, const char* type, std::string text, const char* id = "") {
  std::string target;
  Host* host = host_of(handle, target);
  // host_of would map a null handle to the current host, so null is checked separately.
  if (!host || !handle) return kOfxStatErrBadHandle;
  host->record(MessageRecord{target, type, id ? id : "", std::move(text), false});
  return kOfxStatOK;
}

OfxStatus clear_persistent_message(void* handle) { return record_event(handle, "clear persistent", ""); }

OfxStatus progress_start_v1(void* handle, const char* label) {
  return record_event(handle, "progress", std::string("start ") + (label ? label : ""));
}
OfxStatus progress_start_v2(void* handle, const char* text, const char* id) {
  return record_event(handle, "progress", std::string("start ") + (text ? text : ""), id);
}
OfxStatus progress_update(void* handle, double progress) {
  return record_event(handle, "progress", "update " + std::to_string(progress));
}
OfxStatus progress_end(void* handle) { return record_event(handle, "progress", "end"); }

// aligned_alloc wants a size that is a multiple of the alignment, so the request is rounded up: 20
// bytes become (20 + 15) / 16 * 16 = 32.
OfxStatus memory_alloc(void*, size_t bytes, void** data) {
  if (!data) return kOfxStatErrBadHandle;
  *data = std::aligned_alloc(16, (bytes + 15) / 16 * 16);
  return *data ? kOfxStatOK : kOfxStatErrMemory;
}

// Freeing null does nothing, so it also returns OK.
OfxStatus memory_free(void* data) {
  std::free(data);
  return kOfxStatOK;
}

}  // namespace

// These tables are filled by position, so the entries must keep the order of the suite structs.
const OfxMessageSuiteV2 kMessageSuite = {message, set_persistent_message, clear_persistent_message};
// The two progress versions differ only in start, where version 2 adds a message id.
const OfxProgressSuiteV1 kProgressSuiteV1 = {progress_start_v1, progress_update, progress_end};
const OfxProgressSuiteV2 kProgressSuiteV2 = {progress_start_v2, progress_update, progress_end};
const OfxMemorySuiteV1 kMemorySuite = {memory_alloc, memory_free};

}  // namespace lumidrex::ofxhost
