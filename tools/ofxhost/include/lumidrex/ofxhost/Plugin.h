#pragma once
// Plug-in binaries in the Linux bundle layout and the plug-ins they hold: loading,
// describing, describing in a context and making instances.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/ofx/api/Api.h"
#include "lumidrex/ofxhost/Effect.h"
#include "lumidrex/ofxhost/Instance.h"

namespace lumidrex::ofxhost {

class Host;
class Bundle;

class Plugin {
 public:
  Plugin(Host& host, Bundle& bundle, OfxPlugin* record);
  ~Plugin();  // unloads a loaded plug-in
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  Host& host() { return host_; }
  Bundle& bundle() { return bundle_; }
  const std::string& identifier() const { return identifier_; }
  const std::string& api() const { return api_; }
  int api_version() const { return record_->apiVersion; }
  unsigned int version_major() const { return record_->pluginVersionMajor; }
  unsigned int version_minor() const { return record_->pluginVersionMinor; }
  bool loaded() const { return loaded_; }

  OfxStatus load();
  OfxStatus describe();
  OfxStatus describe_in_context(const std::string& context);
  OfxStatus unload();
  // Load, describe and describe the context when not done yet; the first status that is
  // neither OK nor ReplyDefault, else OK.
  OfxStatus prepare(const std::string& context);

  // After describe: the effect descriptor; after describe-in-context: one per context.
  Effect* descriptor() { return descriptor_.get(); }
  Effect* context_descriptor(const std::string& context);
  // The plug-in's contexts that the host also supports, in the plug-in's order.
  std::vector<std::string> supported_contexts();
  // The filter context when supported, else the first supported context.
  std::string default_context();

  // Prepares the context, makes the instance's parameters (stored values applied) and
  // clips, and runs create-instance; the instance reports the status. Null when the context
  // could not be prepared.
  std::unique_ptr<Instance> create_instance(const std::string& context, const StoredValues& stored = {});

  // Runs one action of this plug-in, without and with recording it.
  OfxStatus run(const char* action, Effect* effect, PropertySet* in = nullptr, PropertySet* out = nullptr);
  OfxStatus call(const char* action, Effect* effect, PropertySet* in = nullptr, PropertySet* out = nullptr,
                 const std::string& detail = {});

 private:
  Host& host_;
  Bundle& bundle_;
  OfxPlugin* record_;
  std::string identifier_;
  std::string api_;
  bool host_set_ = false;
  bool loaded_ = false;
  std::unique_ptr<Effect> descriptor_;
  std::map<std::string, std::unique_ptr<Effect>> contexts_;
  int next_instance_ = 1;
};

// One plug-in binary, opened with dlopen. The path is a NAME.ofx.bundle folder (the binary
// is Contents/Linux-x86-64/NAME.ofx) or the .ofx file itself. Raises std::runtime_error
// when the binary cannot be opened or lacks an entry point.
class Bundle {
 public:
  Bundle(Host& host, const std::filesystem::path& path);
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  static std::filesystem::path binary_of(const std::filesystem::path& bundle);

  const std::filesystem::path& bundle_path() const { return bundle_; }
  const std::filesystem::path& binary_path() const { return binary_; }
  int size() const { return static_cast<int>(plugins_.size()); }
  Plugin& plugin(int index) { return *plugins_.at(static_cast<std::size_t>(index)); }
  Plugin* find(const std::string& identifier);

 private:
  std::filesystem::path bundle_;
  std::filesystem::path binary_;
  void* library_ = nullptr;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace lumidrex::ofxhost
