#pragma once
// The eighteen tool page slots of the factory and of every instance. A slot holds its page when
// the page's bits meet the tool mask and a maker for the slot is installed; otherwise it stays
// empty and is skipped. Page classes join by their maker in PageSlots.cpp (see ofx/README.md).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "lumidrex/ofx/tool/ToolBits.h"

namespace OFX {
class ImageEffect;
}
namespace lumidrex::platform {
class User;
}

namespace lumidrex::ofx {

class EffectContext;

enum class Page : std::size_t {
  input,
  film_profile,
  film_expand,
  film_print,
  film_compression,
  monitor_colors,
  grain,
  halation,
  bloom,
  vignette,
  film_breath,
  gate_weave,
  film_damage,
  overscan,
  lut_export,
  output,
  blur,
  color_checker,
};
inline constexpr std::size_t page_count = 18;
using PageOrder = std::array<Page, page_count>;

// Tool mask bits that make each page (any of them), indexed by Page.
inline constexpr std::array<std::uint32_t, page_count> page_bits = {
    tool::input,
    tool::film_profile,
    tool::film_expand,
    tool::print | tool::color_head | tool::film_breath,
    tool::film_compression,
    tool::monitor_colors,
    tool::grain,
    tool::halation,
    tool::bloom,
    tool::vignette,
    tool::film_breath,
    tool::gate_weave,
    tool::film_damage,
    tool::overscan,
    tool::lut_export,
    tool::output,
    tool::blur,
    tool::color_checker,
};

// Order in which the factory makes its describe-side pages.
inline constexpr PageOrder factory_creation_order = {
    Page::input,      Page::film_profile, Page::film_print,  Page::film_compression, Page::film_expand,
    Page::monitor_colors, Page::grain,    Page::halation,    Page::bloom,            Page::vignette,
    Page::film_breath, Page::gate_weave,  Page::film_damage, Page::overscan,         Page::output,
    Page::lut_export, Page::blur,         Page::color_checker};
// Order in which the pages define their parameters, so the host shows the pages in it.
inline constexpr PageOrder describe_order = {
    Page::input,       Page::film_profile, Page::film_compression, Page::film_expand, Page::film_print,
    Page::grain,       Page::halation,     Page::bloom,            Page::film_damage, Page::film_breath,
    Page::gate_weave,  Page::overscan,     Page::vignette,         Page::monitor_colors, Page::output,
    Page::lut_export,  Page::blur,         Page::color_checker};
// Order in which an instance makes its pages.
inline constexpr PageOrder instance_creation_order = {
    Page::input,      Page::film_profile, Page::film_compression, Page::film_expand, Page::film_print,
    Page::monitor_colors, Page::grain,    Page::halation,         Page::bloom,       Page::vignette,
    Page::film_breath, Page::gate_weave,  Page::film_damage,      Page::overscan,    Page::output,
    Page::lut_export, Page::blur,         Page::color_checker};
// Order in which an instance calls its pages (update_state, changed_param, disable, update_profiles).
inline constexpr PageOrder calling_order = {
    Page::input,      Page::film_profile, Page::film_compression, Page::film_expand, Page::film_print,
    Page::halation,   Page::bloom,        Page::grain,            Page::film_breath, Page::film_damage,
    Page::gate_weave, Page::overscan,     Page::vignette,         Page::blur,        Page::color_checker,
    Page::monitor_colors, Page::output,   Page::lut_export};

// What every page constructor takes; instance is null on the describe side.
struct PageArgs {
  std::uint32_t tool_mask = 0;
  std::uint32_t default_on_mask = 0;
  std::shared_ptr<platform::User> user;
  OFX::ImageEffect* instance = nullptr;
};

using PageMaker = std::function<std::shared_ptr<EffectContext>(const PageArgs&)>;

// The maker of a page class constructed with (tool mask, default-on mask, user, instance).
template <class T>
std::shared_ptr<EffectContext> make_page(const PageArgs& args) {
  return std::make_shared<T>(args.tool_mask, args.default_on_mask, args.user, args.instance);
}

// The process-wide makers, indexed by Page; an empty maker leaves its slot empty.
const std::array<PageMaker, page_count>& page_makers();
// Replaces the maker of one slot. Only before the factory exists (test bundles install their
// own pages this way).
void set_page_maker(Page page, PageMaker maker);

// The pages of one factory or one instance.
class PageSlots {
 public:
  PageSlots() = default;
  // Makes, in order, the page of every slot whose bits meet args.tool_mask and that has a maker;
  // on an instance each page's parameters are checked as it is made (EffectContext::check_params).
  PageSlots(const PageArgs& args, const PageOrder& order);

  const std::shared_ptr<EffectContext>& operator[](Page page) const { return slots_[static_cast<std::size_t>(page)]; }
  // The pages that exist, in order.
  template <class F>
  void for_each(const PageOrder& order, F&& f) const {
    for (const Page page : order)
      if (const auto& p = (*this)[page]) f(*p);
  }
  std::size_t size() const;

 private:
  std::array<std::shared_ptr<EffectContext>, page_count> slots_;
};

}  // namespace lumidrex::ofx
