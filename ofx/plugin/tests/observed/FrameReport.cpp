// A test build of EmulsionFx with the shipped pages that reports the State of every frame it
// renders to the host: a log message with the id "frame-state" whose text is a JSON object with
// the state file document under "state" and the tool records' build flags, which the document
// does not hold, under "include".

#include <nlohmann/json.hpp>

#include <sstream>

#include "lumidrex/ofx/plugin/Factory.h"
#include "lumidrex/ofx/plugin/FrameObserver.h"
#include "lumidrex/state/StateJson.h"

namespace {

void report(OFX::ImageEffect& effect, const lumidrex::State& state) {
  std::ostringstream document;
  lumidrex::write_state_document(document, state);
  nlohmann::json out;
  out["state"] = nlohmann::json::parse(document.str());
  out["include"] = {{"grain", state.grain_options.include},   {"halation", state.halation_options.include},
                    {"bloom", state.bloom_options.include},   {"film_breath", state.film_breath.include},
                    {"gate_weave", state.gate_weave.include}, {"film_damage", state.film_damage.include}};
  effect.sendMessage(OFX::eMessageLog, "frame-state", out.dump());
}

}  // namespace

namespace OFX::Plugin {

void getPluginIDs(OFX::PluginFactoryArray& ids) {
  lumidrex::ofx::set_frame_observer(report);
  lumidrex::ofx::EmulsionFx::v7::register_emulsion_fx(ids);
}

}  // namespace OFX::Plugin
