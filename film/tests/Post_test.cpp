// The post stage: output blend, gate weave and the overlays with their transform pair.
#include "lumidrex/film/processor/Post.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "FilmKernelFixture.h"
#include "ProcessorSupport.h"

namespace lumidrex {
namespace {

using processor::Post;

// In the resulting list a kernel that was not built is absent, and one that is built but switched
// off carries the suffix " off".
std::vector<std::string> chain_of(const Post& stage) { return processor::chain_names(stage, stage.kernels().named()); }

// Builds the stage from a State. The include flags decide at construction which kernels exist;
// update() can then only switch those and pass them options.
class PostTest : public test::FilmKernelTest {
 protected:
  std::shared_ptr<Post> make(const State& state, const std::shared_ptr<TextureHolder>& blend = nullptr) const {
    return std::make_shared<Post>(queue, state, nullptr, blend, nullptr, true);
  }
};

// Each case: build flags and switches, the chain after the update.
TEST_F(PostTest, BuildFlagsAndSwitchesChooseTheChain) {
  struct Case {
    const char* name;
    // Edits the State before the stage is constructed, so a case can change include flags as well
    // as switches.
    std::function<void(State&)> settings;
    std::vector<std::string> chain;
  };
  // The lists give the kernels in chain order, so a kernel that moves fails a case just as a
  // missing one does.
  const std::vector<Case> cases = {
      {"every flag, overlays off",
       [](State&) {},
       {"output_blend", "gate_weave off", "stream_in off", "false_colors off", "clipping_colors off",
        "stream_out off"}},
      {"output off: no blend",
       [](State& s) { s.output.include = false; },
       {"gate_weave off", "stream_in off", "false_colors off", "clipping_colors off", "stream_out off"}},
      {"gate weave not built, whatever its switch says",
       [](State& s) {
         // The switch alone cannot bring in a kernel that was left out at construction.
         s.gate_weave.include = false;
         s.gate_weave.enabled = true;
       },
       {"output_blend", "stream_in off", "false_colors off", "clipping_colors off", "stream_out off"}},
      {"gate weave on",
       [](State& s) { s.gate_weave.enabled = true; },
       {"output_blend", "gate_weave", "stream_in off", "false_colors off", "clipping_colors off", "stream_out off"}},
      {"no overlay built: no pair",
       [](State& s) { s.output.false_colors.include = s.output.clipping_colors.include = false; },
       {"output_blend", "gate_weave off"}},
      {"false colours alone, off",
       [](State& s) { s.output.clipping_colors.include = false; },
       {"output_blend", "gate_weave off", "stream_in off", "false_colors off", "stream_out off"}},
      {"false colours alone, on: the pair follows",
       [](State& s) {
         s.output.clipping_colors.include = false;
         // stream_in and stream_out have no switch of their own here: they are on as soon as one
         // built overlay is on, and off when none is.
         s.output.false_colors.enabled = true;
       },
       {"output_blend", "gate_weave off", "stream_in", "false_colors", "stream_out"}},
      {"both built, false colours on",
       [](State& s) { s.output.false_colors.enabled = true; },
       {"output_blend", "gate_weave off", "stream_in", "false_colors", "clipping_colors off", "stream_out"}},
      {"both built, clipping on",
       [](State& s) { s.output.clipping_colors.enabled = true; },
       {"output_blend", "gate_weave off", "stream_in", "false_colors off", "clipping_colors", "stream_out"}},
      {"no input and no camera: the overlays without transforms",
       [](State& s) {
         // With both flags clear the transform pair is not built at all, although the overlays
         // are, and clipping_colors still runs.
         s.input.include = s.input.camera.include = false;
         s.output.clipping_colors.enabled = true;
       },
       {"output_blend", "gate_weave off", "false_colors off", "clipping_colors"}},
  };
  for (const auto& c : cases) {
    // Everything is built and every tool is off before a case makes its changes. every_tool_off
    // does not touch output.enabled, which is why output_blend appears without " off".
    State state = test::every_tool_off(test::every_flag_set());
    c.settings(state);
    const auto post = make(state);
    // The switches are applied here, so the chain is read only after this call.
    post->update(state);
    EXPECT_EQ(chain_of(*post), c.chain) << c.name;
    EXPECT_EQ(post->name(), "Post Filter");
  }
}

TEST_F(PostTest, TheOverlaysTakeTheirOptionsAtTheUpdate) {
  State state = test::every_flag_set();
  const auto post = make(state);
  // A reference into the stage, so the checks after the update see the new options without
  // fetching the kernels again.
  const auto& k = post->kernels();
  EXPECT_EQ(k.clipping_colors->get_options().low, 0.0f) << "0 and 1 until the first update";
  EXPECT_EQ(k.clipping_colors->get_options().high, 1.0f);
  state.output.false_colors.scale_enabled = false;
  // 0.125 and 0.75 are exact in binary, and the options can be compared with EXPECT_EQ.
  state.output.clipping_colors.low_limit = 0.125f;
  state.output.clipping_colors.high_limit = 0.75f;
  post->update(state);
  EXPECT_FALSE(k.false_colors->get_options().scale_enabled);
  EXPECT_EQ(k.clipping_colors->get_options().low, 0.125f);
  EXPECT_EQ(k.clipping_colors->get_options().high, 0.75f);
}

TEST_F(PostTest, TheBlendSourceIsReplacedOnlyWithAnOutputBlend) {
  // Two textures of equal size, told apart by their holders: the checks are about which object the
  // kernel keeps, not about its pixels.
  const auto first = test::texture(queue, 4, 4), second = test::texture(queue, 4, 4);
  State state = test::every_flag_set();
  const auto post = make(state, first);
  EXPECT_EQ(post->kernels().output_blend->get_blend_source(), first);
  post->set_blend_source(second);
  EXPECT_EQ(post->kernels().output_blend->get_blend_source(), second);

  // Without the output flag there is no blend kernel, and set_blend_source has to cope with the
  // null pointer. The last call has no expectation; it only has to return.
  state.output.include = false;
  const auto bare = make(state, first);
  EXPECT_EQ(bare->kernels().output_blend, nullptr);
  bare->set_blend_source(second);  // nothing to replace
}

// Gate weave keeps the State of its construction: the update only switches it.
TEST_F(PostTest, TheGateWeaveKeepsItsFirstState) {
  State state = test::every_flag_set();
  state.gate_weave.translate_x = 0.01f;
  const auto post = make(state);
  // Changed after construction, so the kernel's own copy of the State must still say 0.01. A new
  // translation needs a new stage, unlike the overlay options, which follow each update.
  state.gate_weave.translate_x = 0.02f;
  state.gate_weave.enabled = true;
  post->update(state);
  EXPECT_EQ(post->kernels().gate_weave->get_state().gate_weave.translate_x, 0.01f);
}

// With the default thresholds 5/255 and 250/255, greys at or below the low one turn pure blue,
// at or above the high one pure red, the others stay (through the transform pair of Rec.709).
TEST_F(PostTest, DefaultThresholdsMarkTheClippedGreys) {
  State state = test::every_tool_off(test::every_flag_set());
  state.output.false_colors.include = false;
  state.output.clipping_colors.enabled = true;
  // One pixel per grey. Each threshold is tried one step below, exactly on it and one step above,
  // to prove that the limits themselves count as clipped; 0, 0.5 and 1 cover the ends and the
  // middle.
  const std::vector<float> greys = {0.0f, 4.0f / 255, 5.0f / 255, 6.0f / 255, 0.5f, 249.0f / 255, 250.0f / 255, 1.0f};
  test::Image source(static_cast<int>(greys.size()), 1);
  for (std::size_t i = 0; i < greys.size(); ++i) {
    float* p = source.at(static_cast<int>(i), 0);
    p[0] = p[1] = p[2] = greys[i];
    p[3] = 1.0f;
  }
  const auto input = upload(source);
  // The input serves as the blend source too. Both pictures that reach the output blend are then
  // the same, and the expected greys can be the input values.
  const auto post = make(state, input);
  // Must come before process(): until the first update the limits are 0 and 1, and a grey such as
  // 4/255 would not be marked.
  post->update(state);
  const auto output = test::texture(queue, source.width, 1);
  post->process(input, output, false);
  const test::Image got = download(output);
  // Same order as greys: 5/255 lies on the low limit and turns blue, 6/255 passes through, 250/255
  // lies on the high limit and turns red.
  const std::vector<std::array<float, 3>> want = {{0, 0, 1},          {0, 0, 1},
                                                  {0, 0, 1},          {6.0f / 255, 6.0f / 255, 6.0f / 255},
                                                  {0.5f, 0.5f, 0.5f}, {249.0f / 255, 249.0f / 255, 249.0f / 255},
                                                  {1, 0, 0},          {1, 0, 0}};
  // The tolerance leaves room for rounding in the transform pair, yet is far below one grey step
  // of 1/255, about 0.0039, so neighbouring greys cannot be confused.
  for (std::size_t i = 0; i < greys.size(); ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got.at(static_cast<int>(i), 0)[c], want[i][c], 1e-5f) << i << " " << c;
}

}  // namespace
}  // namespace lumidrex
