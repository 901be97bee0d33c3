#pragma once
// The host process: its description, the suites it hands to plug-ins, its OpenCL device
// and the record of every action run and every message posted.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lumidrex/ofx/api/Api.h"
#include "lumidrex/ofxhost/PropertySet.h"

namespace lumidrex::ofxhost {

class OpenCLContext;

// What the host does with parameter values that the plug-in sets in its own actions.
enum class PluginEdits {
  ignore,    // no notification
  deferred,  // after the instance-changed call that caused them, each in its own begin/end
  nested,    // at once, inside the suite call, like hosts that re-enter the plug-in
};

struct HostOptions {
  std::string name = "org.lumidrex.ofxhost";
  std::string label = "Lumidrex OpenFX test host";
  bool opencl_buffers = true;          // advertise and allow OpenCL buffer rendering
  unsigned int cpus = 0;               // reported by the multithread suite; 0: the machine's
  PluginEdits plugin_edits = PluginEdits::deferred;
  bool host_overlay_handles = true;    // OfxParamPropHasHostOverlayHandle of 2D doubles
  OfxStatus question_reply = kOfxStatReplyYes;
};

struct ActionRecord {
  std::string action;
  std::string target;  // "<plug-in id>" or "<plug-in id> instance <n>"
  OfxStatus status = kOfxStatOK;
  std::string detail;  // context, parameter name and reason, render time
  int unreleased_images = 0;
};

struct MessageRecord {
  std::string target;  // as ActionRecord::target; empty for a null handle
  std::string type;    // the message type, or "progress" / "clear persistent"
  std::string id;
  std::string text;
  bool persistent = false;
};

class Host {
 public:
  explicit Host(HostOptions options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The host that plug-ins reach through a null handle: the one made last.
  static Host* current();

  const HostOptions& options() const { return options_; }
  OfxHost* ofx_host() { return &record_; }
  PropertySet& description() { return description_; }

  void record(ActionRecord action);
  void record(MessageRecord message);
  std::vector<ActionRecord> actions() const;
  std::vector<MessageRecord> messages() const;
  void clear_records();

  // The host's own OpenCL context and in-order queue, made on first use; raises
  // std::runtime_error when the machine has no OpenCL device.
  OpenCLContext& opencl();

  // Serialises renders of plug-ins that declare themselves render-unsafe.
  std::mutex& unsafe_render_mutex() { return unsafe_render_mutex_; }

 private:
  HostOptions options_;
  PropertySet description_;
  OfxHost record_;
  mutable std::mutex records_mutex_;
  std::vector<ActionRecord> actions_;
  std::vector<MessageRecord> messages_;
  std::mutex opencl_mutex_;
  std::unique_ptr<OpenCLContext> opencl_;
  std::mutex unsafe_render_mutex_;
};

// The suite records the host hands out by name and version; null for others.
const void* fetch_suite(OfxPropertySetHandle host, const char* name, int version);

}  // namespace lumidrex::ofxhost
