#pragma once
// The complete film pipeline for one State: the film stage, then the post stage.

#include <memory>
#include <string>
#include <vector>

#include "lumidrex/film/processor/Base.h"
#include "lumidrex/film/processor/Post.h"

namespace lumidrex::processor {

// "Film Filter": Base and Post as nested in-place items, so a run takes at most two work
// textures of its own (one when source and destination are alike). The plug-in builds one per
// frame, CubeForge one per LUT; a State with other build flags needs a new Film.
//
//   auto film = std::make_shared<processor::Film>(queue, state, nullptr, nullptr, nullptr, false);
//   film->set_source(source);
//   film->set_destination(destination);
//   film->process();
class Film : public Filter {
 public:
  // mask: the region mask handed to the film stage (Base::set_mask). The source also serves as
  // the output blend's blend source. Ends with update(state).
  Film(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
       const std::shared_ptr<TextureHolder>& destination, const std::shared_ptr<TextureHolder>& mask,
       bool wait_until_completed, const std::string& library_path = {});
  ~Film() override;
  Film(const Film&) = delete;
  Film& operator=(const Film&) = delete;

  // Base::update, then Post::update: parameters and switches, never the set of kernels.
  void update(const State& state);

  // As Filter runs it, except when the post stage is one fused pass (the output blend, say),
  // the film stage's last pass is fused, and source and destination are alike: then the post
  // stage's kernels join that pass and the film stage runs in place on the destination, with
  // no work texture of the film's own.
  void process(bool emplace) override;
  using Filter::process;

  // The launches of a run with alike source and destination, with the stage that runs each.
  struct StagePass {
    std::shared_ptr<Filter> stage;
    Filter::Pass pass;
  };
  std::vector<StagePass> stage_passes() const;

  // Also makes the new source the output blend's blend source.
  void set_source(const std::shared_ptr<TextureHolder>& source) override;

  const std::shared_ptr<Base>& base() const { return base_; }
  const std::shared_ptr<Post>& post() const { return post_; }

 private:
  std::shared_ptr<Base> base_;
  std::shared_ptr<Post> post_;
};

}  // namespace lumidrex::processor
