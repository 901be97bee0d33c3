/*
 * Creates the tool pages of an effect from a process-wide table of makers, indexed by the numeric
 * value of Page. The table is filled with the shipped makers on first use, and set_page_maker can
 * replace an entry later. The PageSlots constructor walks the given order and builds a page only
 * where the tool mask and the table both allow it, so the remaining slots stay null. Later changes
 * to the table do not reach a PageSlots that already exists.
 */
#include "lumidrex/ofx/plugin/PageSlots.h"

#include <algorithm>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/BloomContext.h"
#include "lumidrex/ofx/plugin/pages/BlurContext.h"
#include "lumidrex/ofx/plugin/pages/ColorCheckerContext.h"
#include "lumidrex/ofx/plugin/pages/ExportContext.h"
#include "lumidrex/ofx/plugin/pages/FilmBreathContext.h"
#include "lumidrex/ofx/plugin/pages/FilmCompressionContext.h"
#include "lumidrex/ofx/plugin/pages/FilmDamageContext.h"
#include "lumidrex/ofx/plugin/pages/FilmExpandContext.h"
#include "lumidrex/ofx/plugin/pages/FilmPrintContext.h"
#include "lumidrex/ofx/plugin/pages/FilmProfileContext.h"
#include "lumidrex/ofx/plugin/pages/GateWeaveContext.h"
#include "lumidrex/ofx/plugin/pages/GrainContext.h"
#include "lumidrex/ofx/plugin/pages/HalationContext.h"
#include "lumidrex/ofx/plugin/pages/InputContext.h"
#include "lumidrex/ofx/plugin/pages/MonitorColorsContext.h"
#include "lumidrex/ofx/plugin/pages/OutputContext.h"
#include "lumidrex/ofx/plugin/pages/OverscanContext.h"
#include "lumidrex/ofx/plugin/pages/VignetteContext.h"
#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

// The tool pages of EmulsionFx, one maker per slot. A page joins with a line of the form
//   makers[static_cast<std::size_t>(Page::bloom)] = make_page<BloomContext>;
// or, for a constructor with further arguments, a lambda (the Halation page takes
// !tool::any(tool_mask, tool::blue_compensation) as its fifth argument). Slots without a maker
// stay empty.
std::array<PageMaker, page_count> shipped_makers() {
  std::array<PageMaker, page_count> makers;
  makers[static_cast<std::size_t>(Page::grain)] = make_page<GrainContext>;
  // The last argument is true when the mask has no blue_compensation bit. It is computed on each
  // call, so it follows the mask of the instance being built.
  makers[static_cast<std::size_t>(Page::halation)] = [](const PageArgs& a) {
    return std::make_shared<HalationContext>(a.tool_mask, a.default_on_mask, a.user, a.instance,
                                             !tool::any(a.tool_mask, tool::blue_compensation));
  };
  makers[static_cast<std::size_t>(Page::bloom)] = make_page<BloomContext>;
  makers[static_cast<std::size_t>(Page::film_breath)] = make_page<FilmBreathContext>;
  makers[static_cast<std::size_t>(Page::gate_weave)] = make_page<GateWeaveContext>;
  makers[static_cast<std::size_t>(Page::film_damage)] = make_page<FilmDamageContext>;
  makers[static_cast<std::size_t>(Page::film_profile)] = make_page<FilmProfileContext>;
  makers[static_cast<std::size_t>(Page::film_expand)] = make_page<FilmExpandContext>;
  makers[static_cast<std::size_t>(Page::film_print)] = make_page<FilmPrintContext>;
  makers[static_cast<std::size_t>(Page::film_compression)] = make_page<FilmCompressionContext>;
  makers[static_cast<std::size_t>(Page::lut_export)] = make_page<ExportContext>;
  makers[static_cast<std::size_t>(Page::input)] = make_page<InputContext>;
  makers[static_cast<std::size_t>(Page::monitor_colors)] = make_page<MonitorColorsContext>;
  makers[static_cast<std::size_t>(Page::vignette)] = make_page<VignetteContext>;
  makers[static_cast<std::size_t>(Page::overscan)] = make_page<OverscanContext>;
  makers[static_cast<std::size_t>(Page::output)] = make_page<OutputContext>;
  makers[static_cast<std::size_t>(Page::blur)] = make_page<BlurContext>;
  makers[static_cast<std::size_t>(Page::color_checker)] = make_page<ColorCheckerContext>;
  return makers;
}

// The static is initialised on the first call, whichever caller comes first, so a replacement made
// through set_page_maker lands on top of the shipped entries and is not overwritten by them.
std::array<PageMaker, page_count>& makers() {
  static std::array<PageMaker, page_count> table = shipped_makers();
  return table;
}

}  // namespace

const std::array<PageMaker, page_count>& page_makers() { return makers(); }

// An empty maker takes the page out: the constructor skips its slot even if the tool bit is set.
void set_page_maker(Page page, PageMaker maker) { makers()[static_cast<std::size_t>(page)] = std::move(maker); }

PageSlots::PageSlots(const PageArgs& args, const PageOrder& order) {
  const auto& table = page_makers();
  // The order decides when a page is constructed, not where it is stored; a page missing from it
  // leaves its slot null.
  for (const Page page : order) {
    const auto i = static_cast<std::size_t>(page);
    // page_bits and the table share the index i, so both have to follow the numbering of Page.
    if ((args.tool_mask & page_bits[i]) == 0 || !table[i]) continue;
    slots_[i] = table[i](args);
    // Without an instance the page is built but its parameters are not checked.
    if (args.instance) slots_[i]->check_params();
  }
}

std::size_t PageSlots::size() const {
  return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const auto& p) { return p != nullptr; }));
}

}  // namespace lumidrex::ofx
