/*
 * Keeps the State of one effect instance in step with its parameters. The tool pages each take a
 * State and return a changed one, so a pass over them chains the results in calling_order. After
 * update_state, pages_state_ holds the pages' values alone, while render_state_ is a copy with the
 * frame animation added. changedParam reacts to edits and buttons, update_state evaluates the
 * pages for a time, and both run under lock_, as do the getters.
 */
#include "lumidrex/ofx/plugin/Interaction.h"

#include "lumidrex/core/User.h"
#include "lumidrex/film/CameraProfileCache.h"
#include "lumidrex/film/FilmProfileCache.h"
#include "lumidrex/ofx/companion/Companion.h"
#include "lumidrex/ofx/plugin/BuildFlags.h"
#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/Identity.h"
#include "lumidrex/ofx/plugin/Installation.h"

namespace lumidrex::ofx {
namespace {

constexpr char precision_name[] = "precisionComputation";
constexpr char disable_name[] = "allDisableButton";
constexpr char export_name[] = "exportButton";

bool starts_stocksync(const std::string& name) {
  return name == "updateButton" || name == "filmDownloadButton" || name == "printDownloadButton" ||
         name == "cameraDownloadButton";
}

// After StockSync: later lookups load the profiles again from the updated files.
void clear_profile_caches() {
  CameraProfileCache::instance().clear();
  FilmProfileCache::instance().clear();
}

}  // namespace

Interaction::Interaction(OfxImageEffectHandle handle, std::shared_ptr<platform::User> user, std::uint32_t tool_mask,
                         std::uint32_t default_on_mask)
    : ImageEffect(handle),
      title_(plugin_full_name()),
      tool_mask_(tool_mask),
      default_on_mask_(default_on_mask),
      user_(std::move(user)) {
  // Build flags, then precision, go into render_state_ before it is copied to pages_state_;
  // update_state starts from that copy, so both carry over.
  write_build_flags(render_state_, tool_mask_);
  pages_ = PageSlots(PageArgs{tool_mask_, default_on_mask_, user_, this}, instance_creation_order);
  if (paramExists(precision_name)) precision_choice_ = fetchStrChoiceParam(precision_name);
  if (paramExists(disable_name)) disable_button_ = fetchPushButtonParam(disable_name);
  if (paramExists(export_name)) export_button_ = fetchPushButtonParam(export_name);
  output_clip_ = fetchClip(kOfxImageEffectOutputClipName);
  source_clip_ = fetchClip(kOfxImageEffectSimpleSourceClipName);
  read_precision();
  pages_state_ = render_state_;
  update_state(0);
}

Interaction::~Interaction() = default;

void Interaction::read_precision() {
  // Without the parameter, or with a value other than "half", the flag becomes false.
  render_state_.input.precision_half = precision_choice_ && precision_choice_->getValue() == "half";
}

void Interaction::changedParam(const OFX::InstanceChangedArgs& args, const std::string& name) {
  // open_cubeforge and open_stocksync lock again on the same thread, so lock_ has to be a
  // recursive mutex.
  std::lock_guard lock(lock_);
  if (name == export_name) {
    open_cubeforge(args.time);
  } else if (name == disable_name) {
    // Only a user's edit disables the tools. The same name reported for another reason skips this
    // step but still reaches changed_param below.
    if (args.reason == OFX::eChangeUserEdit)
      pages_.for_each(calling_order, [&](EffectContext& page) { render_state_ = page.disable(render_state_, args, name); });
  } else if (starts_stocksync(name)) {
    open_stocksync();
    pages_.for_each(calling_order,
                    [&](EffectContext& page) { render_state_ = page.update_profiles(render_state_, args, name); });
  }
  // Runs for each name, the buttons included, so changed_param sees the current precision.
  read_precision();
  pages_.for_each(calling_order,
                  [&](EffectContext& page) { render_state_ = page.changed_param(render_state_, args, name); });
  pages_state_ = render_state_;
}

State Interaction::update_state(double time) {
  std::lock_guard lock(lock_);
  pages_.for_each(calling_order, [&](EffectContext& page) { pages_state_ = page.update_state(pages_state_, time); });
  render_state_ = pages_state_;
  // Only the render copy is animated; doing this to pages_state_ would carry one frame's animation
  // into the next update.
  animator_.animate(render_state_);
  return render_state_;
}

void Interaction::open_cubeforge(double time) {
  std::lock_guard lock(lock_);
  // The pages' values at time, without the animation: a change that follows a render starts
  // from the render copy, so the pages' State may carry that frame's wander until the pages
  // write their values again.
  State look = pages_state_;
  // Works on a local copy, so an export at another time leaves the stored States as they are.
  pages_.for_each(calling_order, [&](EffectContext& page) { look = page.update_state(look, time); });
  const auto result = ofx::open_cubeforge(look, user_.get(), installation_path());
  if (!result.message.empty()) sendMessage(OFX::eMessageError, result.message, result.message);
}

void Interaction::open_stocksync() {
  std::lock_guard lock(lock_);
  StockSyncLaunch launch;
  launch.user = user_.get();
  launch.title = title_;
  launch.tool_mask = tool_mask_;
  launch.installation = installation_path();
  launch.clear_profile_caches = clear_profile_caches;
  const auto result = ofx::open_stocksync(launch);
  if (!result.message.empty()) sendMessage(OFX::eMessageError, result.message, result.message);
}

State Interaction::render_state() {
  std::lock_guard lock(lock_);
  return render_state_;
}

State Interaction::pages_state() {
  std::lock_guard lock(lock_);
  return pages_state_;
}

// Gives null for a null instance or one that is no Interaction.
Interaction* interaction_of(OFX::ImageEffect* instance) { return dynamic_cast<Interaction*>(instance); }

}  // namespace lumidrex::ofx
