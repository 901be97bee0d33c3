#pragma once
// A failure of one render, with the status that the render action returns to the host.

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

}  // namespace lumidrex::ofx
