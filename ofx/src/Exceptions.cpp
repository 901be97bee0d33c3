/*
 * Turns OFX status codes into readable names and C++ exceptions. The status of a suite call goes
 * to throwSuiteStatusException, which returns quietly for success and reply codes and otherwise
 * throws; an Exception::Suite then gets its text back through mapStatusToString.
 */
#include "lumidrex/ofx/support/Exceptions.h"

#include <new>

#include "lumidrex/ofx/api/ImageEffect.h"

namespace OFX {

const char* mapStatusToString(OfxStatus status) {
  switch (status) {
    case kOfxStatOK: return "kOfxStatOK";
    case kOfxStatFailed: return "kOfxStatFailed";
    case kOfxStatErrFatal: return "kOfxStatErrFatal";
    case kOfxStatErrUnknown: return "kOfxStatErrUnknown";
    case kOfxStatErrMissingHostFeature: return "kOfxStatErrMissingHostFeature";
    case kOfxStatErrUnsupported: return "kOfxStatErrUnsupported";
    case kOfxStatErrExists: return "kOfxStatErrExists";
    case kOfxStatErrFormat: return "kOfxStatErrFormat";
    case kOfxStatErrMemory: return "kOfxStatErrMemory";
    case kOfxStatErrBadHandle: return "kOfxStatErrBadHandle";
    case kOfxStatErrBadIndex: return "kOfxStatErrBadIndex";
    case kOfxStatErrValue: return "kOfxStatErrValue";
    case kOfxStatReplyYes: return "kOfxStatReplyYes";
    case kOfxStatReplyNo: return "kOfxStatReplyNo";
    case kOfxStatReplyDefault: return "kOfxStatReplyDefault";
    case kOfxStatUnlicensed: return "kOfxStatUnlicensed";
    case kOfxStatErrImageFormat: return "kOfxStatErrImageFormat";
    case kOfxStatGPUOutOfMemory: return "kOfxStatGPUOutOfMemory";
    case kOfxStatGPURenderFailed: return "kOfxStatGPURenderFailed";
    // Statuses outside the list all share this text.
    default: return "kOfxStatUnknown";
  }
}

namespace Exception {

Suite::Suite(OfxStatus status, std::string context) : status_(status), context_(std::move(context)) {}

// Reports the status name alone; context_ is not part of it. The text is a string literal, so the
// pointer outlives the exception object.
const char* Suite::what() const noexcept { return mapStatusToString(status_); }

}  // namespace Exception

void throwSuiteStatusException(OfxStatus status) {
  switch (status) {
    case kOfxStatOK:
    case kOfxStatReplyYes:
    case kOfxStatReplyNo:
    case kOfxStatReplyDefault:
      return;
    // Becomes std::bad_alloc, which a handler for Exception::Suite does not catch.
    // kOfxStatGPUOutOfMemory takes the default branch instead and arrives as a Suite.
    case kOfxStatErrMemory:
      throw std::bad_alloc();
    default:
      throw Exception::Suite(status);
  }
}

}  // namespace OFX
