#pragma once
// An ordered chain of kernels and nested filters, run over two alternating work textures.

#include <memory>
#include <string>
#include <vector>

#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

class Filter;

namespace impl {

// One link of a chain: a kernel or a nested filter.
struct Item {
  std::shared_ptr<lumidrex::Kernel> kernel;
  std::shared_ptr<lumidrex::Filter> filter;
  bool enabled = true;  // a disabled item is skipped and takes no work texture
  bool emplace = false;  // a nested filter runs in place on the texture it is given
};

struct FilterImlp;

}  // namespace impl

// The stages of the film pipeline derive from it. A filter is run by one thread at a time.
//
// A run passes the source through the enabled items in order, as passes: consecutive enabled
// per-pixel kernels (FusedPass::can_fuse) run as one fused pass, which a kernel with maps of its
// own (FusedPass::leads) always starts, every other item alone. Each
// pass writes the ping or the pong texture in turn; the last pass of a fully enabled chain
// writes the destination straight away when source and destination are alike, otherwise a
// final copy fills it.
// Run in place (emplace), every item writes the destination and no work texture is taken.
// Work textures come from TexturePool::shared() and go back at the end of the run.
class Filter : public std::enable_shared_from_this<Filter> {
 public:
  Filter(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
         const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
         const std::string& library_path = {});
  virtual ~Filter();

  // process(false).
  virtual void process();
  // set_source, set_destination, then process(emplace).
  virtual void process(const std::shared_ptr<TextureHolder>& source,
                       const std::shared_ptr<TextureHolder>& destination, bool emplace);
  // Runs the chain. Nothing happens without a source; a chain with items needs a destination.
  virtual void process(bool emplace);
  virtual const std::shared_ptr<TextureHolder>& get_source() const;
  virtual const std::shared_ptr<TextureHolder>& get_destination() const;
  virtual void set_source(const std::shared_ptr<TextureHolder>& source);
  virtual void set_destination(const std::shared_ptr<TextureHolder>& destination);

  // Appends an item; items are never removed or reordered.
  Filter& add(const std::shared_ptr<Kernel>& kernel, bool enabled, bool emplace);
  Filter& add(const std::shared_ptr<Filter>& filter, bool enabled, bool emplace);

  // False, changing nothing, for an index outside the chain.
  bool set_enabled(int index, bool enabled);
  // False, changing nothing, for a kernel that is not in the chain.
  bool set_enabled(const std::shared_ptr<Kernel>& kernel, bool enabled);
  // Index of the first item holding this very kernel, or -1.
  int index_of(const std::shared_ptr<Kernel>& kernel) const;

  // One launch of a run: a kernel or nested filter item alone, or consecutive per-pixel kernels
  // fused into one pass.
  struct Pass {
    std::vector<std::shared_ptr<Kernel>> kernels;  // one unless fused
    std::shared_ptr<Filter> filter;                // a nested filter item
    bool emplace = false;
    bool fused = false;
  };
  // The passes of a run with the items enabled now, in order.
  std::vector<Pass> passes() const;
  // Runs one pass from source into destination, as a run does.
  void run(const Pass& pass, const std::shared_ptr<TextureHolder>& source,
           const std::shared_ptr<TextureHolder>& destination);
  // Off: every kernel runs alone, as its own launch (for comparing and measuring); nested
  // filters follow. On by default.
  void set_fused(bool fused);
  bool get_fused() const;
  // Kernels run after the items, each run, as if they were enabled items at the chain's end: a
  // per-pixel one joins the last pass when that is fused (processor::Film hands the post stage
  // to the film stage this way). Empty by default.
  void set_tail(std::vector<std::shared_ptr<Kernel>> kernels);

  // The stage name, or the type name of Filter itself for an unnamed filter.
  std::string name() const;

  const std::vector<impl::Item>& items() const;
  const void* get_command_queue() const;
  bool get_wait_until_completed() const;
  const std::string& get_library_path() const;

 protected:
  void set_name(const std::string& name);

 private:
  // Copies from into to with the pass kernel of the chain's program.
  void copy(const std::shared_ptr<TextureHolder>& from, const std::shared_ptr<TextureHolder>& to);
  std::shared_ptr<TextureHolder> make_work_texture(TextureDesc desc, const char* role) const;
  // Drops what the last run handed to the items, so that work textures go back to the pool.
  void release_item_textures();

  std::string name_;
  std::shared_ptr<impl::FilterImlp> impl_;
};

}  // namespace lumidrex
