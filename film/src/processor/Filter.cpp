/*
 * Runs an ordered list of kernels and nested filters from a source texture to a destination.
 * passes() turns the enabled items into passes, gathering neighbouring fusable kernels into one,
 * and process() chains these through two work textures or, in place, through the destination
 * itself. run() sends a pass to the nested filter, the shared FusedPass or the lone kernel. After
 * a completed chain the work textures and the items' texture references are dropped, so that a
 * filter at rest does not hold on to frames.
 */
#include "lumidrex/film/processor/Filter.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "lumidrex/film/processor/FusedPass.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace impl {

struct FilterImlp {
  const void* command_queue = nullptr;
  std::shared_ptr<TextureHolder> source;
  std::shared_ptr<TextureHolder> destination;
  bool wait_until_completed = false;
  std::string library_path;
  std::vector<Item> items;
  std::array<std::shared_ptr<TextureHolder>, 2> work;  // ping, pong; empty between runs
  std::shared_ptr<lumidrex::PassKernel> pass;                     // made on the first copy
  std::shared_ptr<lumidrex::FusedPass> fused_pass;                // made on the first fused pass
  bool fused = true;
  // Kernels lent by an owner to run after the items; they have no enabled switch.
  std::vector<std::shared_ptr<lumidrex::Kernel>> tail;
};

}  // namespace impl

namespace {

// __cxa_demangle allocates its result with malloc, so it is copied into the string and then freed;
// on failure the mangled name is used, and freeing null does nothing.
std::string filter_type_name() {
  const char* mangled = typeid(Filter).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && readable ? readable : mangled;
  std::free(readable);
  return out;
}

}  // namespace

Filter::Filter(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
               const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
               const std::string& library_path)
    : impl_(std::make_shared<impl::FilterImlp>()) {
  impl_->command_queue = command_queue;
  impl_->source = source;
  impl_->destination = destination;
  impl_->wait_until_completed = wait_until_completed;
  impl_->library_path = library_path;
}

Filter::~Filter() = default;

void Filter::process() { process(false); }

void Filter::process(const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
                     bool emplace) {
  set_source(source);
  set_destination(destination);
  process(emplace);
}

// With emplace set, passes after the first read and write the destination; otherwise they
// alternate between ping and pong. Three passes with all items enabled and matching descriptors go
// source to ping, ping to pong, pong to destination. If an item is disabled, the last pass also
// writes a work texture and a copy follows.
void Filter::process(bool emplace) {
  auto& f = *impl_;
  // Held for the whole run, whatever the items do with the filter.
  const std::shared_ptr<TextureHolder> source = f.source;
  const std::shared_ptr<TextureHolder> destination = f.destination;
  if (!source) return;
  // A filter without items is a plain copy; its tail is not run.
  if (f.items.empty()) {
    if (destination && destination != source) copy(source, destination);
    return;
  }
  if (!destination) throw std::runtime_error("Filter[" + name() + "] has no destination");

  TextureDesc desc = destination->get_desc();
  auto& work = f.work;
  if (emplace) {
    // Both slots name the destination, so the alternation below keeps landing on it and no work
    // texture is made.
    work = {destination, destination};
  } else {
    // Intermediate frames take the smaller of the two descriptors, judged by get_length(), which
    // saves memory when the destination is the larger one.
    if (source->get_length() < destination->get_length()) desc = source->get_desc();
    desc.mem_flags = TextureDesc::kDeviceOnly;
    if (!work[0] || work[0]->get_desc() != desc) work[0] = make_work_texture(desc, "ping");
  }

  // Taken once, before the loop, because the last pass is recognised by its position in this list.
  // With all items disabled and no tail the list is empty, and the source is simply copied to the
  // destination.
  const auto passes = this->passes();
  const bool all_enabled = std::all_of(f.items.begin(), f.items.end(), [](const auto& item) { return item.enabled; });
  const bool alike = source->get_desc() == destination->get_desc();
  std::shared_ptr<TextureHolder> current = source;
  bool final_copy = true;
  std::size_t k = 0;
  for (const auto& pass : passes) {
    std::shared_ptr<TextureHolder> target = work[k % 2];
    if (k == passes.size() - 1 && all_enabled && alike) {
      // The whole chain runs: its last pass writes the destination itself.
      target = destination;
      final_copy = false;
    } else if (!target || target->get_desc() != desc) {
      // Pong is made when the second pass asks for it, so a chain of one pass does without it.
      work[1] = make_work_texture(desc, "pong");
      target = work[1];
    }
    run(pass, current, target);
    current = target;
    ++k;
  }

  // In place, the destination already holds the result once anything ran.
  if (!(emplace && k > 0) && final_copy && current != destination) copy(current, destination);
  // Comes after the last copy, which may still read from a work texture.
  work = {};
  release_item_textures();
}

const std::shared_ptr<TextureHolder>& Filter::get_source() const { return impl_->source; }
const std::shared_ptr<TextureHolder>& Filter::get_destination() const { return impl_->destination; }
void Filter::set_source(const std::shared_ptr<TextureHolder>& source) { impl_->source = source; }
void Filter::set_destination(const std::shared_ptr<TextureHolder>& destination) { impl_->destination = destination; }

Filter& Filter::add(const std::shared_ptr<Kernel>& kernel, bool enabled, bool emplace) {
  // Refused here because passes() dereferences the kernel without a check.
  if (!kernel) throw std::invalid_argument("Filter[" + name() + "]: an item needs a kernel");
  impl_->items.push_back(impl::Item{kernel, nullptr, enabled, emplace});
  return *this;
}

Filter& Filter::add(const std::shared_ptr<Filter>& filter, bool enabled, bool emplace) {
  if (!filter) throw std::invalid_argument("Filter[" + name() + "]: an item needs a filter");
  impl_->items.push_back(impl::Item{nullptr, filter, enabled, emplace});
  return *this;
}

// Returns false for an index outside the list and changes nothing.
bool Filter::set_enabled(int index, bool enabled) {
  if (index < 0 || static_cast<std::size_t>(index) >= impl_->items.size()) return false;
  impl_->items[static_cast<std::size_t>(index)].enabled = enabled;
  return true;
}

// A kernel that was added twice is switched at its first place, the one index_of() finds.
bool Filter::set_enabled(const std::shared_ptr<Kernel>& kernel, bool enabled) {
  const int index = index_of(kernel);
  return index >= 0 && set_enabled(index, enabled);
}

int Filter::index_of(const std::shared_ptr<Kernel>& kernel) const {
  // Filter items store a null kernel, so a search for null would otherwise match the first of
  // them.
  if (!kernel) return -1;
  const auto& items = impl_->items;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].kernel == kernel) return static_cast<int>(i);
  return -1;
}

std::string Filter::name() const {
  if (!name_.empty()) return name_;
  // The type name is that of Filter itself, also for derived classes, so one cached string serves
  // every unnamed filter.
  static const std::string type_name = filter_type_name();
  return type_name;
}

// Groups without running anything. Fusable A and B, unfusable C and fusable D give {A, B}, {C},
// {D}; if D follows B directly but leads a pass, the result is {A, B}, {D}.
std::vector<Filter::Pass> Filter::passes() const {
  std::vector<Pass> out;
  bool open = false;  // the last pass is fused and takes more
  const auto add = [&](const std::shared_ptr<Kernel>& kernel) {
    if (impl_->fused && FusedPass::can_fuse(*kernel)) {
      // A kernel with maps of its own reads the frame as it stands: a new pass.
      if (!open || FusedPass::leads(*kernel)) out.push_back({{}, nullptr, false, true});
      out.back().kernels.push_back(kernel);
      open = true;
    } else {
      out.push_back({{kernel}, nullptr, false, false});
      open = false;
    }
  };
  for (const auto& item : impl_->items) {
    if (!item.enabled) continue;
    if (item.filter) {
      out.push_back({{}, item.filter, item.emplace, false});
      // A nested filter ends the open pass, since kernels after it must see its output.
      open = false;
    } else {
      add(item.kernel);
    }
  }
  // The tail goes through the same grouping, so its kernels can join the pass the last item left
  // open.
  for (const auto& kernel : impl_->tail) add(kernel);
  return out;
}

// Replaces the tail; an empty list removes it. The owner has to do so after its run, because
// process() leaves the tail in place.
void Filter::set_tail(std::vector<std::shared_ptr<Kernel>> kernels) { impl_->tail = std::move(kernels); }

void Filter::run(const Pass& pass, const std::shared_ptr<TextureHolder>& source,
                 const std::shared_ptr<TextureHolder>& destination) {
  if (pass.filter) {
    pass.filter->process(source, destination, pass.emplace);
  } else if (pass.fused) {
    auto& f = *impl_;
    // The fused pass is made once and reused, with its kernel list replaced before each run.
    if (!f.fused_pass)
      f.fused_pass = std::make_shared<FusedPass>(f.command_queue, f.wait_until_completed, f.library_path);
    f.fused_pass->set_kernels(pass.kernels);
    f.fused_pass->process(source, destination);
  } else {
    pass.kernels.front()->process(source, destination);
  }
}

// Reaches the nested filters already in the list; one added later keeps its own setting.
void Filter::set_fused(bool fused) {
  impl_->fused = fused;
  for (const auto& item : impl_->items)
    if (item.filter) item.filter->set_fused(fused);
}

bool Filter::get_fused() const { return impl_->fused; }

const std::vector<impl::Item>& Filter::items() const { return impl_->items; }
const void* Filter::get_command_queue() const { return impl_->command_queue; }
bool Filter::get_wait_until_completed() const { return impl_->wait_until_completed; }
const std::string& Filter::get_library_path() const { return impl_->library_path; }

void Filter::set_name(const std::string& name) { name_ = name; }

void Filter::copy(const std::shared_ptr<TextureHolder>& from, const std::shared_ptr<TextureHolder>& to) {
  auto& f = *impl_;
  if (!f.pass)
    f.pass = std::make_shared<PassKernel>(f.command_queue, nullptr, nullptr, f.wait_until_completed, f.library_path);
  f.pass->process(from, to);
  // The copy kernel outlives the call, and without these resets it would keep both textures alive.
  f.pass->set_source(nullptr);
  f.pass->set_destination(nullptr);
}

// Takes the descriptor by value, so the flags and label set here do not reach the caller's copy. A
// filter named "Film Filter" labels its first work texture "Filter[Film Filter] ping texture".
std::shared_ptr<TextureHolder> Filter::make_work_texture(TextureDesc desc, const char* role) const {
  desc.mem_flags = TextureDesc::kDeviceOnly;
  desc.label = "Filter[" + name() + "] " + role + " texture";
  return TexturePool::shared().texture(impl_->command_queue, desc);
}

// Clears the references that the run left in tail kernels, fused pass and items. Disabled items
// are cleared as well, as they may hold textures from elsewhere.
void Filter::release_item_textures() {
  for (const auto& kernel : impl_->tail) {
    kernel->set_source(nullptr);
    kernel->set_destination(nullptr);
  }
  if (impl_->fused_pass) {
    impl_->fused_pass->set_source(nullptr);
    impl_->fused_pass->set_destination(nullptr);
    // The fused pass also shares ownership of the kernels, borrowed tail kernels included.
    impl_->fused_pass->set_kernels({});
  }
  for (const auto& item : impl_->items) {
    if (item.kernel) {
      item.kernel->set_source(nullptr);
      item.kernel->set_destination(nullptr);
    } else {
      item.filter->set_source(nullptr);
      item.filter->set_destination(nullptr);
    }
  }
}

}  // namespace lumidrex
