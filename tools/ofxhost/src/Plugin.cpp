/*
 * Opens plug-in binaries and drives their plug-ins through load, describe, describe in context and
 * instance creation. Bundle owns the library handle and one Plugin per usable record; Plugin sends
 * actions to the record's entry point and caches the descriptors that result. Data flows by
 * copying: the base descriptor seeds a context descriptor, which in turn seeds an instance.
 * prepare runs whichever of these stages are still lacking, in that order. Plugins refer back to
 * both Host and Bundle, so those must outlive them.
 */
#include "lumidrex/ofxhost/Plugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>

#include "Schema.h"
#include "lumidrex/ofxhost/Host.h"

namespace lumidrex::ofxhost {
namespace {

using GetNumber = int (*)();
using GetPlugin = OfxPlugin* (*)(int);
using SetHost = OfxStatus (*)(const OfxHost*);

// kOfxStatReplyDefault is how a plug-in says that it did not handle an action, which counts as
// success here.
bool ok(OfxStatus status) { return status == kOfxStatOK || status == kOfxStatReplyDefault; }

// The depth the host gives a clip: float when the plug-in takes it, else its first depth.
std::string clip_depth(const PropertySet& effect) {
  const auto depths = effect.get_strings(kOfxImageEffectPropSupportedPixelDepths);
  if (depths.empty() || std::find(depths.begin(), depths.end(), kOfxBitDepthFloat) != depths.end())
    return kOfxBitDepthFloat;
  return depths.front();
}

// Prefers RGBA, which is also the answer when the clip lists nothing. A clip listing Alpha and
// then RGB gets Alpha, its first entry.
std::string clip_components(PropertySet& clip) {
  const auto components = clip.get_strings(kOfxImageEffectPropSupportedComponents);
  if (components.empty() ||
      std::find(components.begin(), components.end(), kOfxImageComponentRGBA) != components.end())
    return kOfxImageComponentRGBA;
  return components.front();
}

}  // namespace

// The record belongs to the loaded library and is kept by pointer. Null identifier or API strings
// become empty, since std::string cannot be built from null.
Plugin::Plugin(Host& host, Bundle& bundle, OfxPlugin* record)
    : host_(host),
      bundle_(bundle),
      record_(record),
      identifier_(record->pluginIdentifier ? record->pluginIdentifier : ""),
      api_(record->pluginApi ? record->pluginApi : "") {}

Plugin::~Plugin() {
  if (loaded_) unload();
}

// Bare dispatch without logging. The host is handed over once, just before the first action,
// because the plug-in needs it to fetch suites while handling actions.
OfxStatus Plugin::run(const char* action, Effect* effect, PropertySet* in, PropertySet* out) {
  if (!host_set_ && record_->setHost) {
    record_->setHost(host_.ofx_host());
    host_set_ = true;
  }
  return record_->mainEntry(action, effect ? effect->handle() : nullptr, in ? in->handle() : nullptr,
                            out ? out->handle() : nullptr);
}

// Runs the action and then records it with its status. The target is the effect's own, or the
// plug-in identifier for actions sent without an effect, such as load.
OfxStatus Plugin::call(const char* action, Effect* effect, PropertySet* in, PropertySet* out,
                       const std::string& detail) {
  const OfxStatus status = run(action, effect, in, out);
  host_.record(ActionRecord{action, effect ? effect->target() : identifier_, status, detail, 0});
  return status;
}

OfxStatus Plugin::load() {
  const OfxStatus status = call(kOfxActionLoad, nullptr);
  loaded_ = ok(status);
  return status;
}

OfxStatus Plugin::unload() {
  // Descriptors do not survive an unload, so a later prepare has to load and describe again.
  contexts_.clear();
  descriptor_.reset();
  const OfxStatus status = call(kOfxActionUnload, nullptr);
  // Cleared whatever the status, so the destructor does not send a second unload.
  loaded_ = false;
  return status;
}

OfxStatus Plugin::describe() {
  PropertySet props("effect descriptor");
  declare_effect_descriptor(props);
  props.set_string(kOfxPluginPropFilePath, bundle_.bundle_path().string());
  descriptor_ = std::make_unique<Effect>(EffectKind::descriptor, *this, "", props);
  // Context descriptors were copied from the previous base descriptor and would be stale.
  contexts_.clear();
  return call(kOfxActionDescribe, descriptor_.get());
}

// Starts from a copy of the base descriptor's properties and parameters, so that whatever describe
// set up carries over. The result is cached only on success, and so a failed context is tried
// again on the next prepare.
OfxStatus Plugin::describe_in_context(const std::string& context) {
  if (!descriptor_) return kOfxStatErrBadHandle;
  auto effect = std::make_unique<Effect>(EffectKind::context_descriptor, *this, context, descriptor_->props());
  // Parameters are built against *effect. Its heap address stays the same when the unique_ptr
  // moves into the map below.
  for (auto* param : descriptor_->params().all()) effect->params().add(std::make_unique<Param>(*effect, *param));
  PropertySet in("describe in context arguments");
  in.add_string(kOfxImageEffectPropContext, 1, {context});
  const OfxStatus status = call(kOfxImageEffectActionDescribeInContext, effect.get(), &in, nullptr, context);
  if (ok(status)) contexts_[context] = std::move(effect);
  return status;
}

// Brings the plug-in to the point where an instance can be made in this context. Finished stages
// are skipped, and the first failing status is returned at once.
OfxStatus Plugin::prepare(const std::string& context) {
  if (!loaded_)
    if (const auto s = load(); !ok(s)) return s;
  if (!descriptor_)
    if (const auto s = describe(); !ok(s)) return s;
  if (!contexts_.count(context))
    if (const auto s = describe_in_context(context); !ok(s)) return s;
  return kOfxStatOK;
}

Effect* Plugin::context_descriptor(const std::string& context) {
  const auto it = contexts_.find(context);
  return it == contexts_.end() ? nullptr : it->second.get();
}

// Contexts offered by both sides, in the plug-in's order. Empty until describe has created a
// descriptor.
std::vector<std::string> Plugin::supported_contexts() {
  std::vector<std::string> out;
  if (!descriptor_) return out;
  const auto hosts = host_.description().get_strings(kOfxImageEffectPropSupportedContexts);
  for (const auto& c : descriptor_->props().get_strings(kOfxImageEffectPropSupportedContexts))
    if (std::find(hosts.begin(), hosts.end(), c) != hosts.end()) out.push_back(c);
  return out;
}

// Filter wins when both sides support it, otherwise the first shared context. An empty string
// means that there is none.
std::string Plugin::default_context() {
  const auto contexts = supported_contexts();
  if (std::find(contexts.begin(), contexts.end(), kOfxImageEffectContextFilter) != contexts.end())
    return kOfxImageEffectContextFilter;
  return contexts.empty() ? std::string() : contexts.front();
}

// Builds an instance from the context descriptor. Null means that preparation failed. If the
// plug-in rejects the create action an instance is still returned, with the status in
// create_status_ and accept_edits_ false.
std::unique_ptr<Instance> Plugin::create_instance(const std::string& context, const StoredValues& stored) {
  if (!ok(prepare(context))) return nullptr;
  Effect& desc = *contexts_.at(context);
  PropertySet props(desc.props());
  declare_effect_instance(props);
  props.set_string(kOfxImageEffectPropContext, context);
  props.set_pointer(kOfxImageEffectPropPluginHandle, descriptor_->handle());
  const int serial = next_instance_++;
  auto effect = std::make_unique<Effect>(EffectKind::instance, *this, context, props);
  effect->set_target(identifier_ + " instance " + std::to_string(serial));
  for (auto* param : desc.params().all()) effect->params().add(std::make_unique<Param>(*effect, *param));
  // The depth comes from the effect and is shared by its clips, whereas components are chosen clip
  // by clip.
  const auto depth = clip_depth(desc.props());
  for (auto* clip : desc.clips()) {
    auto instance_clip = std::make_unique<Clip>(*effect, *clip);
    const auto components = clip_components(instance_clip->props());
    // The mapped and unmapped properties get the same value, so the clip reports no conversion by
    // the host.
    for (const char* p : {kOfxImageEffectPropPixelDepth, kOfxImageClipPropUnmappedPixelDepth})
      instance_clip->props().set_string(p, depth);
    for (const char* p : {kOfxImageEffectPropComponents, kOfxImageClipPropUnmappedComponents})
      instance_clip->props().set_string(p, components);
    effect->add_clip(std::move(instance_clip));
  }
  // Stored values go in before the create action, so the plug-in already sees them while it
  // handles it. Names the plug-in no longer defines are skipped, and a static value is applied
  // before the keys.
  for (const auto& [name, value] : stored) {
    Param* param = effect->params().find(name);
    if (!param) continue;
    if (value.value) param->set_static(*value.value);
    for (const auto& [time, key] : value.keys) param->set_key(time, key);
  }
  std::unique_ptr<Instance> instance(new Instance(*this, serial, std::move(effect)));
  instance->create_status_ = call(kOfxActionCreateInstance, &instance->effect());
  // Set after the create action has returned, so it is not yet derived from the status while the
  // plug-in is still setting itself up.
  instance->accept_edits_ = ok(instance->create_status_);
  return instance;
}

std::filesystem::path Bundle::binary_of(const std::filesystem::path& bundle) {
  auto name = bundle.filename().string();
  // A path with a trailing slash has an empty filename, so the name is taken from its parent path.
  if (name.empty()) name = bundle.parent_path().filename().string();
  const std::string suffix = ".bundle";
  // For Foo.ofx.bundle this leaves Foo.ofx, giving Foo.ofx.bundle/Contents/Linux-x86-64/Foo.ofx.
  // The strict size test keeps a name that is nothing but the suffix from becoming empty.
  if (name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
  return bundle / "Contents" / "Linux-x86-64" / name;
}

Bundle::Bundle(Host& host, const std::filesystem::path& path) {
  if (std::filesystem::is_directory(path)) {
    bundle_ = path;
    binary_ = binary_of(path);
  } else {
    binary_ = path;
    // Undoes the layout of binary_of: the three steps up remove the file name, the platform
    // directory and Contents.
    bundle_ = path.parent_path().parent_path().parent_path();
  }
  // RTLD_NOW makes unresolved symbols fail here and not in the middle of an action. RTLD_LOCAL
  // keeps the entry points, which have the same names in every OpenFX binary, out of the global
  // symbol scope.
  library_ = dlopen(binary_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) throw std::runtime_error(std::string("cannot open plug-in binary: ") + dlerror());
  auto count = reinterpret_cast<GetNumber>(dlsym(library_, "OfxGetNumberOfPlugins"));
  auto get = reinterpret_cast<GetPlugin>(dlsym(library_, "OfxGetPlugin"));
  if (!count || !get) {
    // A throwing constructor does not run the destructor, so the library must be closed by hand.
    dlclose(library_);
    throw std::runtime_error("no OpenFX entry points in " + binary_.string());
  }
  // OfxSetHost is optional. It runs before the plug-ins are counted, so the binary can take the
  // host into account. A refusal leaves an empty plug-in list, with the library still open until
  // destruction.
  if (auto set_host = reinterpret_cast<SetHost>(dlsym(library_, "OfxSetHost")))
    if (set_host(host.ofx_host()) == kOfxStatFailed) return;  // the plug-in skips this host
  const int n = count();
  // Null records and those without an entry point are dropped, because run calls mainEntry
  // unchecked. The list may therefore be shorter than n.
  for (int i = 0; i < n; ++i)
    if (OfxPlugin* record = get(i); record && record->mainEntry)
      plugins_.push_back(std::make_unique<Plugin>(host, *this, record));
}

Bundle::~Bundle() {
  // Destroying a loaded plug-in sends it the unload action, which runs code inside the library.
  // The plug-ins must therefore go before dlclose.
  plugins_.clear();
  if (library_) dlclose(library_);
}

// If several plug-ins share an identifier, the first in library order is returned. No match gives
// null.
Plugin* Bundle::find(const std::string& identifier) {
  for (auto& p : plugins_)
    if (p->identifier() == identifier) return p.get();
  return nullptr;
}

}  // namespace lumidrex::ofxhost
