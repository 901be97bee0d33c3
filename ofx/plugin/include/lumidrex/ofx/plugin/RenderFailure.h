#pragma once
// A failure of one render, with the status that the render action returns to the host.

#include <exception>
#include <stdexcept>
#include <string>

#include "lumidrex/ofx/api/Core.h"

namespace lumidrex::ofx {

class RenderFailure : public std::runtime_error {
 public:
  RenderFailure(OfxStatus status, const std::string& text) : std::runtime_error(text), status_(status) {}
  OfxStatus status() const { return status_; }

 private:
  OfxStatus status_;
};

struct FailureReport {
  OfxStatus status = kOfxStatFailed;
  std::string text;  // "unknown" for a failure that is no standard exception
};

// What the render boundary reports of a caught failure: its own status for a RenderFailure or a
// suite failure, kOfxStatErrMemory for texture and host memory, kOfxStatFailed for anything else.
FailureReport report_of(const std::exception_ptr& failure);

}  // namespace lumidrex::ofx
