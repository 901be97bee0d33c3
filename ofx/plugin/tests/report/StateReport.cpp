// A test build of EmulsionFx with the shipped pages plus the blur and colour-checker pages
// (the shipped tool mask with tool::blur and tool::color_checker), whose Export slot holds a reporter page instead. Called last, the
// reporter sends the State the other pages left as a log message to the host, as JSON:
// "update <json>" from update_state, "changed <name> <json>" from changed_param. With it
// go the counts of the gate cache and of the film-damage patch cache. Its push buttons
// "reportFillGates" and "reportFillPatches" first draw a gate frame into the gate cache or put
// a patch texture into the patch cache, on one of the plug-in's own queues.
//
// REPORT_DEFAULT_ON_MASK sets the default-on mask of the build; REPORT_LEFT_OUT, when defined,
// the tool bits its tool mask lacks (both written with the names of ToolBits.h).

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/film/RepositoryDefaults.h"
#include "lumidrex/film/damage/PatchCache.h"
#include "lumidrex/film/damage/PatchRepository.h"
#include "lumidrex/film/gate/GateCache.h"
#include "lumidrex/film/gate/GateRepository.h"
#include "lumidrex/ofx/plugin/DeviceQueue.h"
#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/Factory.h"
#include "lumidrex/ofx/plugin/Identity.h"
#include "lumidrex/ofx/plugin/PageSlots.h"
#include "lumidrex/ofx/tool/ToolBits.h"
#include "lumidrex/catalogue/ProfileStorages.h"

namespace {

using lumidrex::RangeValue;
using lumidrex::State;
using lumidrex::ofx::EffectContext;
using lumidrex::ofx::PageArgs;
using nlohmann::json;

double v(const RangeValue& r) { return r.value; }

json report(const State& s) {
  const auto& in = s.input;
  const auto& p = in.camera.profile;
  const auto& o = s.overscan;
  const auto& vi = s.vignette_options;
  const auto& out = s.output;
  const auto& b = s.blur;
  const auto stats = lumidrex::gates_cache_instance()->stats();
  return {
      {"input",
       {{"include", in.include},
        {"enabled", in.enabled},
        {"space", in.space.id},
        {"space_type", static_cast<int>(in.space.type)},
        {"default_space", in.default_space.id},
        {"wb", {{"temperature", v(in.wb.temperature)}, {"tint", v(in.wb.tint)}}},
        {"ca_reduction",
         {{"include", in.ca_reduction.include},
          {"enabled", in.ca_reduction.enabled},
          {"amount", v(in.ca_reduction.amount)},
          {"details", v(in.ca_reduction.details)}}},
        {"camera",
         {{"include", in.camera.include},
          {"enabled", in.camera.enabled},
          {"compensation", in.camera.exposure.compensation},
          {"profile",
           {{"id", p.id},
            {"is_exist", p.is_exist},
            {"normalize", p.normalize},
            {"id_hash", std::to_string(p.id_hash)},
            {"local_path", p.local_path},
            {"cache_dir_path", p.cache_dir_path},
            {"storage_dir_path", p.storage_dir_path}}}}}}},
      {"film", {{"compression_enabled", s.film.compression_enabled}}},
      {"overscan",
       {{"include", o.include},
        {"enabled", o.enabled},
        {"id", o.id},
        {"gate_shape_id", o.gate_shape_id},
        {"scale", v(o.scale)},
        {"lens_zoom", v(o.lens_zoom)},
        {"offset_x", v(o.offset_x)},
        {"offset_y", v(o.offset_y)},
        {"gate_defocus", v(o.gate_defocus)},
        {"exposure", o.exposure},
        {"static_gate", o.static_gate},
        {"flip", o.flip},
        {"perforation_mode", o.perforation_mode},
        {"film_orientation", o.film_orientation}}},
      {"vignette",
       {{"include", vi.include},
        {"enabled", vi.enabled},
        {"mask_mode", vi.mask_view.mode},
        {"interaction", vi.position.in_progress},
        {"size", v(vi.gradient.first)},
        {"feather", v(vi.gradient.second)},
        {"exposure", v(vi.exposure)},
        {"ratio", v(vi.ratio)},
        {"opacity", v(vi.opacity)},
        {"position", {vi.position.coord(0), vi.position.coord(1)}}}},
      {"output",
       {{"include", out.include},
        {"false_colors", {{"include", out.false_colors.include}, {"enabled", out.false_colors.enabled}}},
        {"clipping_colors", {{"include", out.clipping_colors.include}, {"enabled", out.clipping_colors.enabled}}},
        {"opacity", v(out.opacity)}}},
      {"blur",
       {{"include", b.include},
        {"enabled", b.enabled},
        {"legacy", b.legacy},
        {"gang", b.gang},
        {"radii", {v(b.r_radius), v(b.g_radius), v(b.b_radius)}}}},
      {"color_checker",
       {{"include", s.color_checker.include}, {"enabled", s.color_checker.enabled}, {"chart", s.color_checker.chart}}},
      {"gate_cache", {{"gates", stats.gates}, {"rebuilds", stats.rebuilds}}},
      {"film_damage", {{"enabled", s.film_damage.enabled}, {"amount_jitter", s.film_damage.amount_jitter}}},
      {"print",
       {{"exposure", s.print_options.exposure},
        {"media", {{"include", s.print_options.print_media.include}, {"id", s.print_options.print_media.profile.id}}}}},
      {"developer", {{"include", in.developer.include}, {"enabled", in.developer.enabled}}},
      {"halation_blue_compensation", v(s.halation_options.blue_compensation)},
      {"patch_cache", lumidrex::patch_cache_instance()->size()},
  };
}

// A frame of the State's gate drawn into the gate cache.
void fill_gates(const State& state) {
  const void* queue = lumidrex::ofx::borrow_own_queue();
  if (!queue) return;
  lumidrex::TextureDesc target;
  target.width = 32;
  target.height = 18;
  const auto& gate = lumidrex::find_by_id(lumidrex::gate_repository(), lumidrex::fnv1a64(state.overscan.id));
  lumidrex::gates_cache_instance()->gate_for(gate, state.overscan, queue, target, false);
  lumidrex::ofx::return_own_queue(queue);
}

// The first image of the first damage type put into the patch cache.
void fill_patches() {
  const void* queue = lumidrex::ofx::borrow_own_queue();
  if (!queue) return;
  const auto& repository = lumidrex::patch_repository();
  if (const auto& bundle = lumidrex::find_by_id(repository, repository->ids.front())) {
    const auto& image = bundle->get_image(bundle->get_sizes().front(), 0);
    lumidrex::patch_cache_instance()->texture_for(queue, image, 0);
  }
  lumidrex::ofx::return_own_queue(queue);
}

class ReportPage : public EffectContext {
 public:
  explicit ReportPage(const PageArgs& args)
      : EffectContext(args.tool_mask, args.default_on_mask, args.user, args.instance) {}

  void describe(OFX::ImageEffectDescriptor& desc) override {
    auto* button = desc.definePushButtonParam("reportFillGates");
    button->setLabels("Fill Gates", "Fill Gates", "Fill Gates");
    auto* patches = desc.definePushButtonParam("reportFillPatches");
    patches->setLabels("Fill Patches", "Fill Patches", "Fill Patches");
  }

  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override {
    if (name == "reportFillGates" && args.reason == OFX::eChangeUserEdit) fill_gates(state);
    if (name == "reportFillPatches" && args.reason == OFX::eChangeUserEdit) fill_patches();
    send("changed " + name + " " + report(state).dump());
    return state;
  }

  State update_state(State state, double) override {
    send("update " + report(state).dump());
    return state;
  }

 private:
  void send(const std::string& text) const {
    if (instance()) instance()->sendMessage(OFX::eMessageLog, "", text);
  }
};

}  // namespace

#ifndef REPORT_LEFT_OUT
#define REPORT_LEFT_OUT 0u
#endif

namespace OFX::Plugin {

void getPluginIDs(OFX::PluginFactoryArray& ids) {
  using namespace lumidrex::ofx;
  lumidrex::install_repository_defaults();
  lumidrex::platform::install_profile_storages();
  set_page_maker(Page::lut_export, [](const PageArgs& args) { return std::make_shared<ReportPage>(args); });
  constexpr std::uint32_t tool_mask = (shipped_tool_mask | tool::blur | tool::color_checker) & ~(REPORT_LEFT_OUT);
  static EmulsionFx::v7::Factory factory(plugin_identifier, plugin_label, plugin_description, tool_mask,
                                         REPORT_DEFAULT_ON_MASK);
  ids.push_back(&factory);
}

}  // namespace OFX::Plugin
