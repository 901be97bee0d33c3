#pragma once
// One effect instance: its parameters and clips, the host's current time, instance-changed
// notifications and renders, on host memory or on the host's OpenCL buffers.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lumidrex/ofx/api/Api.h"
#include "lumidrex/ofxhost/Effect.h"
#include "lumidrex/ofxhost/Image.h"
#include "lumidrex/ofxhost/Param.h"

namespace lumidrex::ofxhost {

class Plugin;
class PropertySet;

ParamValue number(double value);
ParamValue point(double x, double y);
ParamValue text(std::string value);
ParamValue flag(bool value);

// A parameter as a saved project holds it: a static value and keys.
struct StoredParam {
  std::optional<ParamValue> value;
  std::map<double, ParamValue> keys;
};
using StoredValues = std::map<std::string, StoredParam>;

enum class ChangeReason { user_edited, plugin_edited, time };
const char* change_reason_text(ChangeReason reason);

struct RenderRequest {
  double time = 0;
  std::optional<OfxRectI> window;   // default: the whole output image
  bool opencl = false;              // render on the host's OpenCL buffers when both sides can
  bool sequence = true;             // wrap the render in begin and end sequence render
  std::optional<HostImage> output;  // what the output image holds before the render
  int width = 0;                    // output size when neither output nor a source frame gives one
  int height = 0;
};

struct RenderResult {
  OfxStatus status = kOfxStatOK;
  bool used_opencl = false;
  HostImage output;
  int unreleased_images = 0;
};

class Instance {
 public:
  ~Instance();  // destroy-instance, when create-instance succeeded
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  Plugin& plugin() { return plugin_; }
  Effect& effect() { return *effect_; }
  const std::string& context() const { return effect_->context(); }
  int serial() const { return serial_; }
  OfxStatus create_status() const { return create_status_; }

  // The host's current time: parameter reads without a time use it.
  double time() const { return time_; }
  void set_time(double time) { time_ = time; }

  bool has_param(const std::string& name) const;
  // Raises std::out_of_range for an unknown name.
  Param& param(const std::string& name) const;
  ParamValue value(const std::string& name) const;
  ParamValue value_at(const std::string& name, double time) const;
  // Host-side changes without notification: with keys, set keys the current time.
  void set(const std::string& name, const ParamValue& value);
  void set_key(const std::string& name, double time, const ParamValue& value);

  // Begin-instance-changed, instance-changed, end-instance-changed with the reason; the
  // status of instance-changed (or of the first failing call). Then, in the deferred mode,
  // the plug-in's own edits, each with reason plug-in edit.
  OfxStatus changed(const std::string& param, ChangeReason reason, std::optional<double> time = {});
  OfxStatus clip_changed(const std::string& clip, ChangeReason reason, std::optional<double> time = {});
  // set, then changed with reason user edit.
  OfxStatus user_edit(const std::string& name, const ParamValue& value);
  // Moves the current time and sends a time change for every parameter with keys.
  OfxStatus time_changed(double time);

  Clip& clip(const std::string& name) const;
  void set_input(const HostImage& image, std::optional<double> time = {},
                 const std::string& clip = kOfxImageEffectSimpleSourceClipName);
  // Depth and components strings, e.g. OfxBitDepthHalf, OfxImageComponentRGBA.
  void set_clip_format(const std::string& clip, const std::string& depth, const std::string& components);

  // Thread-safe; concurrent renders of one instance wait for each other unless the plug-in
  // is fully safe, and renders of render-unsafe plug-ins wait for every other one.
  RenderResult render(const RenderRequest& request);

  // Called by the parameter suite when the plug-in changes a value in one of its actions.
  void note_plugin_edit(const std::string& param);
  // Images handed to the plug-in and not yet released, kept until released or until the
  // instance ends (used by the image effect suite).
  int live_images() const;
  PropertySet* adopt_image(std::unique_ptr<PropertySet> image);
  bool release_image(PropertySet* image);

 private:
  friend class Plugin;
  Instance(Plugin& plugin, int serial, std::unique_ptr<Effect> effect);
  OfxStatus notify(const char* type, const std::string& name, ChangeReason reason, double time);
  void flush_plugin_edits();

  Plugin& plugin_;
  int serial_;
  std::unique_ptr<Effect> effect_;
  OfxStatus create_status_ = kOfxStatFailed;
  std::atomic<double> time_{0};
  std::mutex render_mutex_;
  std::mutex edits_mutex_;
  std::vector<std::string> pending_edits_;
  std::atomic<int> change_depth_{0};
  bool accept_edits_ = false;
  mutable std::mutex images_mutex_;
  std::vector<std::unique_ptr<PropertySet>> images_;
};

}  // namespace lumidrex::ofxhost
