/*
 * Describes the effect to the host and makes its instances. The constructor builds one set of
 * pages without an instance; describe declares the effect's labels and abilities, and
 * describeInContext lets those pages declare their parameters after the clips. createInstance
 * passes the same user and tool masks to a new Plugin, so that declared and fetched parameters
 * rest on the same masks. Apart from the destructor, these methods hold one lock for their whole
 * length.
 */
#include "lumidrex/ofx/plugin/Factory.h"

#include <mutex>

#include "lumidrex/core/Log.h"
#include "lumidrex/core/User.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/Identity.h"
#include "lumidrex/ofx/plugin/Plugin.h"
#include "lumidrex/ofx/support/Log.h"
#include "lumidrex/state/PipelineSettings.h"

namespace lumidrex::ofx::EmulsionFx::v7 {
namespace {

// Serialises the factory's work: describe-side pages are never used by two threads at once.
constinit std::mutex factory_lock;

// Open mode of the plug-in's container: the profile storages read-only.
constexpr int user_open_mode = platform::profiles_read_only | platform::cameras_read_only;

}  // namespace

Factory::Factory(const std::string& identifier, const std::string& label, const std::string& description,
                 std::uint32_t tool_mask, std::uint32_t default_on_mask)
    : PluginFactoryHelper(identifier, factory_version_major, factory_version_minor),
      identifier_(identifier),
      label_(label),
      description_(description),
      tool_mask_(tool_mask),
      default_on_mask_(default_on_mask) {
  // The mutex is not recursive, so nothing called while it is held may enter another locking
  // method of the factory.
  std::lock_guard lock(factory_lock);
  log_info("\n\nFactory: %s, id: %s", label_.c_str(), identifier_.c_str());
  // The user must exist before the next line, because the pages receive this pointer when they are
  // made. The null after it is the instance, which marks them as describe-side pages.
  user_ = std::make_shared<platform::User>(identifier_, user_open_mode);
  pages_ = PageSlots(PageArgs{tool_mask_, default_on_mask_, user_, nullptr}, factory_creation_order);
  log_info("Factory: created");
}

Factory::~Factory() = default;

void Factory::load() {
  std::lock_guard lock(factory_lock);
  log_info("Factory::load loading ... ");
  // The result is dropped on purpose: loading goes on even if the cache directory could not be
  // set.
  if (user_) (void)set_container_opencl_cache_dir(user_->get_container_dir());
  log_info("Factory::load getImageEffectHostDescription... ");
  set_input_space_mode(4);
  set_camera_profiles_enabled(true);
  set_false_colors_overlay_type(1000);
  set_extended_input_spaces_enabled(true);
  log_info("Factory::load loaded ");
}

void Factory::unload() {
  std::lock_guard lock(factory_lock);
  log_info("Factory::unload %s unloading...", identifier_.c_str());
  log_info("Factory::unload %s unloaded.", identifier_.c_str());
}

void Factory::describe(OFX::ImageEffectDescriptor& desc) {
  std::lock_guard lock(factory_lock);
  log_info("Factory::describe: version: %d / db version: %d, version label: %s", int{factory_version_major},
           db_version, identifier_.c_str());
  desc.setVersion(int{factory_version_major}, int{factory_version_minor}, version_micro, db_version, identifier_);
  const std::string name = plugin_full_name();
  log_info("Factory::describe: plugin name: %s, title: %s", name.c_str(), name.c_str());
  desc.setLabels(name, name, name);
  desc.setPluginGrouping(plugin_grouping);
  desc.setPluginDescription(description_);
  desc.addSupportedContext(OFX::eContextFilter);
  desc.addSupportedContext(OFX::eContextGeneral);
  // Float is the only depth offered, so the render code need not handle integer pixels.
  desc.addSupportedBitDepth(OFX::eBitDepthFloat);
  desc.setSingleInstance(false);
  desc.setHostFrameThreading(true);
  // The host is told that a render reads its clips at the current frame only; code that fetched
  // other frames would break this promise.
  desc.setTemporalClipAccess(false);
  desc.setRenderTwiceAlways(false);
  desc.setSupportsMultipleClipPARs(false);
  desc.setSupportsMultiResolution(false);
  desc.setSupportsTiles(false);
  // The host may render different instances at the same time, but not one instance twice at once.
  // Whatever instances share, such as the device queues, must still cope with simultaneous
  // renders.
  desc.setRenderThreadSafety(OFX::eRenderInstanceSafe);
  desc.setSupportsOpenCLBuffersRender(true);
  desc.setNoSpatialAwareness(false);
  log_info("Factory::describe: done");
}

void Factory::describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum) {
  std::lock_guard lock(factory_lock);
  log_info("Factory::describeInContext... ");
  // The context is ignored: filter and general get the same two clips, under the standard OFX
  // names by which an instance later fetches them.
  for (const char* name : {kOfxImageEffectSimpleSourceClipName, kOfxImageEffectOutputClipName}) {
    auto* clip = desc.defineClip(name);
    clip->addSupportedComponent(OFX::ePixelComponentRGBA);
    clip->setTemporalClipAccess(false);
    clip->setSupportsTiles(false);
    clip->setIsMask(false);
  }
  // describe_order is separate from the creation order given to the constructor, so the order of
  // declaration can change without altering how pages are built.
  pages_.for_each(describe_order, [&](EffectContext& page) { page.describe(desc); });
  // The slot is null when the build has no input page, which makes the quality default "normal".
  describe_common_page(desc, pages_[Page::input] != nullptr);
  OFX::Log::print("Factory::describeInContext... done");
}

OFX::ImageEffect* Factory::createInstance(OfxImageEffectHandle handle, OFX::ContextEnum) {
  std::lock_guard lock(factory_lock);
  // Ownership passes to the OFX support code, which deletes the instance when the host destroys
  // it. The lock is still held while the Plugin constructor runs.
  return new Plugin(handle, user_, tool_mask_, default_on_mask_);
}

}  // namespace lumidrex::ofx::EmulsionFx::v7
