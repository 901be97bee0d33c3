/*
 * Runs the film stage and then the post stage as two nested filters, and merges them where the
 * last film pass and the whole post stage are both fused. In that case process() lends the post
 * kernels to the base filter as its tail and runs the base alone; otherwise the general
 * Filter::process() runs both in turn. update() passes new state to both stages and has to come
 * before a run that should see it.
 */
#include "lumidrex/film/processor/Film.h"

namespace lumidrex::processor {
namespace {

// The post stage is one fused pass that may join the film stage's last, fused pass.
bool joins(const std::vector<Filter::Pass>& base, const std::vector<Filter::Pass>& post) {
  // Two or more post passes cannot join, since the tail has to fit into one fused pass.
  return post.size() == 1 && post.front().fused && !base.empty() && base.back().fused;
}

}  // namespace

Film::Film(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
           const std::shared_ptr<TextureHolder>& destination, const std::shared_ptr<TextureHolder>& mask,
           bool wait_until_completed, const std::string& library_path)
    : Filter(command_queue, source, destination, wait_until_completed, library_path),
      base_(std::make_shared<Base>(command_queue, state, source, destination, wait_until_completed, library_path)),
      post_(std::make_shared<Post>(command_queue, state, source, source, destination, wait_until_completed,
                                   library_path)) {
  set_name("Film Filter");
  add(base_, true, true).add(post_, true, true);
  // The mask goes in before update(), which is where the base stage hands it to its kernels.
  base_->set_mask(mask);
  update(state);
}

Film::~Film() = default;

void Film::update(const State& state) {
  base_->update(state);
  post_->update(state);
}

void Film::process(bool emplace) {
  const std::shared_ptr<TextureHolder> source = get_source(), destination = get_destination();
  // The joined run works in place in the destination while the post stage still blends with the
  // film's source, so the two must be different textures.
  if (!emplace && get_fused() && source && destination && source != destination &&
      source->get_desc() == destination->get_desc()) {
    const auto post = post_->passes();
    if (joins(base_->passes(), post)) {
      // Like a nested run, the stage keeps no texture of the film's afterwards.
      const auto done = [this] {
        base_->set_tail({});
        base_->set_source(nullptr);
        base_->set_destination(nullptr);
      };
      base_->set_tail(post.front().kernels);
      // The tail must come off on failure too, or the base stage's next run would repeat the post
      // kernels.
      try {
        base_->process(source, destination, true);
      } catch (...) {
        done();
        throw;
      }
      done();
      return;
    }
  }
  Filter::process(emplace);
}

std::vector<Film::StagePass> Film::stage_passes() const {
  auto base = base_->passes();
  auto post = post_->passes();
  // Looks at the fused switch and the pass lists, not at the textures. Three base passes and one
  // post pass that join are reported as three, the last holding the kernels of both.
  if (get_fused() && joins(base, post)) {
    base.back().kernels.insert(base.back().kernels.end(), post.front().kernels.begin(), post.front().kernels.end());
    post.clear();
  }
  std::vector<StagePass> out;
  for (auto& pass : base) out.push_back({base_, std::move(pass)});
  for (auto& pass : post) out.push_back({post_, std::move(pass)});
  return out;
}

// The post stage keeps its own reference to the blend source, so it has to follow each change of
// source.
void Film::set_source(const std::shared_ptr<TextureHolder>& source) {
  Filter::set_source(source);
  post_->set_blend_source(source);
}

}  // namespace lumidrex::processor
