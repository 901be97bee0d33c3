// Tool preset files of the plug-in bundle: each tool's list reader, then every preset copied
// into a State as a page applies it.
#include "FuzzSupport.h"
#include "lumidrex/ofx/presets/ToolPresets.h"

namespace {

template <class Record>
void read_list(std::string_view text) {
  using List = typename lumidrex::ofx::PresetTool<Record>::List;
  List list;
  if (lumidrex::ofx::read_preset_list(text, list)) return;
  lumidrex::State state;
  for (const auto& item : list.profiles) {
    (void)lumidrex::ofx::find_profile(list, item.id);
    lumidrex::ofx::apply_preset_record(state, item.profile);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumidrex::fuzz::set_up_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumidrex::states;
  const auto text = lumidrex::fuzz::text_of(data, size);
  read_list<Bloom>(text);
  read_list<FilmBreath>(text);
  read_list<FilmDamage>(text);
  read_list<GateWeave>(text);
  read_list<Grain>(text);
  read_list<Halation>(text);
  return 0;
}
