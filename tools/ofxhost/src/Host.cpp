/*
 * Sets up the host side that plug-ins talk to: a described property set and a record whose
 * fetchSuite entry hands out the function tables. The newest Host becomes the current one. Actions
 * and messages are logged under one mutex and read back as copies, so a caller can walk them while
 * plug-ins keep logging.
 */
#include "lumidrex/ofxhost/Host.h"

#include <atomic>
#include <cstring>

#include "Schema.h"
#include "Suites.h"
#include "lumidrex/ofxhost/OpenCLContext.h"

namespace lumidrex::ofxhost {
namespace {

std::atomic<Host*> g_current{nullptr};

}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)), description_("host") {
  declare_host(description_, options_);
  record_.host = description_.handle();
  record_.fetchSuite = fetch_suite;
  g_current = this;
}

Host::~Host() {
  Host* self = this;
  // Clears the pointer only if it still names this host; when host B was built after host A,
  // destroying A leaves B current.
  g_current.compare_exchange_strong(self, nullptr);
}

Host* Host::current() { return g_current; }

void Host::record(ActionRecord action) {
  std::lock_guard lock(records_mutex_);
  actions_.push_back(std::move(action));
}

void Host::record(MessageRecord message) {
  std::lock_guard lock(records_mutex_);
  messages_.push_back(std::move(message));
}

std::vector<ActionRecord> Host::actions() const {
  std::lock_guard lock(records_mutex_);
  return actions_;
}

std::vector<MessageRecord> Host::messages() const {
  std::lock_guard lock(records_mutex_);
  return messages_;
}

void Host::clear_records() {
  std::lock_guard lock(records_mutex_);
  actions_.clear();
  messages_.clear();
}

OpenCLContext& Host::opencl() {
  std::lock_guard lock(opencl_mutex_);
  // Built on first use, so a machine without an OpenCL device throws here and not when the host is
  // created.
  if (!opencl_) opencl_ = std::make_unique<OpenCLContext>();
  return *opencl_;
}

const void* fetch_suite(OfxPropertySetHandle, const char* name, int version) {
  if (!name) return nullptr;
  const auto is = [&](const char* suite, int v) { return std::strcmp(name, suite) == 0 && version == v; };
  if (is(kOfxPropertySuite, 1)) return &kPropertySuite;
  if (is(kOfxParameterSuite, 1)) return &kParameterSuite;
  if (is(kOfxImageEffectSuite, 1)) return &kImageEffectSuite;
  if (is(kOfxMemorySuite, 1)) return &kMemorySuite;
  if (is(kOfxMultiThreadSuite, 1)) return &kMultiThreadSuite;
  // Both versions share one table because the version 2 struct begins with the single function of
  // version 1.
  if (is(kOfxMessageSuite, 1) || is(kOfxMessageSuite, 2)) return &kMessageSuite;
  if (is(kOfxProgressSuite, 1)) return &kProgressSuiteV1;
  if (is(kOfxProgressSuite, 2)) return &kProgressSuiteV2;
  return nullptr;
}

}  // namespace lumidrex::ofxhost
