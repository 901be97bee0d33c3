#pragma once
// Failures of the support layer: host status codes raised as exceptions, and the
// action boundary's mapping back to status codes.

#include <exception>
#include <string>

#include "lumidrex/ofx/api/Core.h"

namespace OFX {

// The status code's name, for example "kOfxStatErrValue"; "kOfxStatUnknown" for others.
const char* mapStatusToString(OfxStatus status);

namespace Exception {

// A suite call failed; what() is the status name.
class Suite : public std::exception {
 public:
  explicit Suite(OfxStatus status, std::string context = {});
  OfxStatus status() const { return status_; }
  // The call that failed, when known.
  const std::string& context() const { return context_; }
  const char* what() const noexcept override;

 private:
  OfxStatus status_;
  std::string context_;
};

// The host does not know a property (kOfxStatErrUnknown from the property suite).
class PropertyUnknownToHost : public std::exception {
 public:
  explicit PropertyUnknownToHost(std::string property) : property_(std::move(property)) {}
  const char* what() const noexcept override { return property_.c_str(); }

 private:
  std::string property_;
};

// A parameter or clip was asked for as another type than it has.
class TypeRequest : public std::exception {
 public:
  explicit TypeRequest(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// The host lacks a suite or feature that the plug-in needs.
class HostInadequate : public std::exception {
 public:
  explicit HostInadequate(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

}  // namespace Exception

// OK and the replies pass; kOfxStatErrMemory raises std::bad_alloc; any other code
// raises Exception::Suite.
void throwSuiteStatusException(OfxStatus status);

}  // namespace OFX
