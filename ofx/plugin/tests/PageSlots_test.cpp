// The page slots of the factory and of every instance: which page each tool mask makes, and
// the class in each slot.
#include "lumidrex/ofx/plugin/PageSlots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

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

namespace lumidrex::ofx {
namespace {

// The mask test walks this list, so it also looks at the slots that should be empty. A new page
// has to be added here by hand, as nothing ties the list to page_count.
constexpr Page all_pages[] = {Page::input,       Page::film_profile,   Page::film_expand, Page::film_print,
                              Page::film_compression, Page::monitor_colors, Page::grain,  Page::halation,
                              Page::bloom,       Page::vignette,       Page::film_breath, Page::gate_weave,
                              Page::film_damage, Page::overscan,       Page::lut_export,  Page::output,
                              Page::blur,        Page::color_checker};

// Describe-side pages (no instance, no user container) of a tool mask.
PageSlots pages_of(std::uint32_t tool_mask) {
  // The second argument is the default-on mask; PagesTakeTheMasksTheyAreMadeWith reads the same
  // 0x100 back from the pages, so the two must change together.
  return PageSlots(PageArgs{tool_mask, 0x100, nullptr, nullptr}, instance_creation_order);
}

// The pages are a set, so count gives 0 or 1 for a page and size can be compared directly with the
// number of filled slots.
struct Case {
  std::uint32_t tool_mask;
  std::set<Page> pages;
};

class PageSlotsOfMask : public testing::TestWithParam<Case> {};

// Each slot is checked both ways: a page that is expected but missing fails, and so does one that
// is made without its bit.
TEST_P(PageSlotsOfMask, HoldExactlyThePagesWhoseBitsAreSet) {
  const PageSlots slots = pages_of(GetParam().tool_mask);
  for (const Page page : all_pages)
    EXPECT_EQ(slots[page] != nullptr, GetParam().pages.count(page) == 1)
        << std::hex << GetParam().tool_mask << " slot " << std::dec << static_cast<int>(page);
  // The loop sees only the pages listed in all_pages; the total also catches a filled slot outside
  // that list.
  EXPECT_EQ(slots.size(), GetParam().pages.size());
}

// Several bits may ask for the same page, which still fills one slot. In 0x3fffff, bits 0x20, 0x80
// and 0x4000 all ask for the print page, and 0x4000 brings the film breath page as well; five of
// the 22 bits make no page, so the mask ends with 16 pages. The blur and the colour checker hang
// on the two top bits, above that range.
INSTANTIATE_TEST_SUITE_P(
    ToolMasks, PageSlotsOfMask,
    testing::Values(
        Case{0, {}},
        // Bits that only switch a section or a record make no page of their own.
        Case{0x2 | 0x4 | 0x40 | 0x400 | 0x80000, {}},
        Case{0x1, {Page::input}},
        // The print page comes with the print, the colour head or the film breath bit.
        Case{0x20, {Page::film_print}},
        Case{0x80, {Page::film_print}},
        Case{0x4000, {Page::film_print, Page::film_breath}},
        Case{0x8 | 0x10 | 0x40000, {Page::film_profile, Page::film_expand, Page::film_compression}},
        Case{0x100 | 0x200 | 0x800 | 0x1000, {Page::grain, Page::halation, Page::bloom, Page::vignette}},
        Case{0x2000 | 0x8000 | 0x100000, {Page::monitor_colors, Page::gate_weave, Page::film_damage}},
        Case{0x10000 | 0x20000 | 0x200000, {Page::output, Page::lut_export, Page::overscan}},
        Case{0x40000000, {Page::blur}},
        Case{0x80000000, {Page::color_checker}},
        // The shipped mask: every page but the blur and the colour checker.
        Case{0x3fffff,
             {Page::input, Page::film_profile, Page::film_expand, Page::film_print, Page::film_compression,
              Page::monitor_colors, Page::grain, Page::halation, Page::bloom, Page::vignette, Page::film_breath,
              Page::gate_weave, Page::film_damage, Page::overscan, Page::lut_export, Page::output}}));

template <class T>
bool is(const std::shared_ptr<EffectContext>& page) {
  // A dynamic_cast of a null pointer gives null, so an empty slot answers false instead of
  // crashing. A class derived from T would pass too.
  return dynamic_cast<const T*>(page.get()) != nullptr;
}

TEST(PageSlots, EachSlotHoldsItsPageClass) {
  // With all 32 bits set the blur and the colour checker are made as well, so no slot is left out
  // of the class check.
  const PageSlots slots = pages_of(0xffffffff);
  // Each row pairs a page with the instantiation of is that tests for its class; the std::function
  // type lets these different instantiations share one vector.
  const std::vector<std::pair<Page, std::function<bool(const std::shared_ptr<EffectContext>&)>>> classes = {
      {Page::input, is<InputContext>},
      {Page::film_profile, is<FilmProfileContext>},
      {Page::film_expand, is<FilmExpandContext>},
      {Page::film_print, is<FilmPrintContext>},
      {Page::film_compression, is<FilmCompressionContext>},
      {Page::monitor_colors, is<MonitorColorsContext>},
      {Page::grain, is<GrainContext>},
      {Page::halation, is<HalationContext>},
      {Page::bloom, is<BloomContext>},
      {Page::vignette, is<VignetteContext>},
      {Page::film_breath, is<FilmBreathContext>},
      {Page::gate_weave, is<GateWeaveContext>},
      {Page::film_damage, is<FilmDamageContext>},
      {Page::overscan, is<OverscanContext>},
      {Page::lut_export, is<ExportContext>},
      {Page::output, is<OutputContext>},
      {Page::blur, is<BlurContext>},
      {Page::color_checker, is<ColorCheckerContext>},
  };
  // A page added to the enum and counted in page_count, but given no row above, stops the test
  // here rather than going unchecked.
  ASSERT_EQ(classes.size(), page_count);
  for (const auto& [page, has_class] : classes) EXPECT_TRUE(has_class(slots[page])) << static_cast<int>(page);
}

// Both masks must arrive unchanged in each visited page: 0x3fffff as the tool mask and, from
// pages_of, 0x100 as the default-on mask.
TEST(PageSlots, PagesTakeTheMasksTheyAreMadeWith) {
  const PageSlots slots = pages_of(0x3fffff);
  // The slots were made in instance_creation_order but are visited in calling_order. The callback
  // takes a reference, so it counts on being called for filled slots only; this mask leaves the
  // blur and colour checker slots empty.
  slots.for_each(calling_order, [](const EffectContext& page) {
    EXPECT_EQ(page.tool_mask(), 0x3fffffu);
    EXPECT_EQ(page.default_on_mask(), 0x100u);
  });
}

}  // namespace
}  // namespace lumidrex::ofx
