// The film stage: which kernels the build flags put into the chain and in which order, the
// switches and masks of an update, and the gate mask handed on by the listeners.
#include "lumidrex/film/processor/Base.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FilmKernelFixture.h"
#include "ProcessorSupport.h"
#include "lumidrex/state/ColorSpaceLuts.h"

namespace lumidrex {
namespace {

using processor::Base;
using processor::BaseKernels;
using test::every_flag_set;

// The chain as member names; a disabled item carries " off".
std::vector<std::string> chain_of(const Base& stage) { return processor::chain_names(stage, stage.kernels().named()); }

// Whether each named item is on, after an update.
bool on(const Base& base, const std::shared_ptr<Kernel>& kernel) {
  const int index = base.index_of(kernel);
  // EXPECT_GE records the failure without ending the test, so the return still has to guard the
  // index: -1 gives false instead of reading outside items().
  EXPECT_GE(index, 0) << "not in the chain";
  return index >= 0 && base.items()[static_cast<std::size_t>(index)].enabled;
}

// Builds stages on the fixture's queue without textures; the tests that run a stage hand source
// and destination to process() later.
class BaseTest : public test::FilmKernelTest {
 protected:
  std::shared_ptr<Base> make(const State& state) const {
    return std::make_shared<Base>(queue, state, nullptr, nullptr, true);
  }
};

// Compares the whole chain: names, order and " off" marks. update() is not called here, so the
// marks show the switches as the constructor sets them.
TEST_F(BaseTest, BuildFlagsChooseTheChain) {
  struct Case {
    const char* name;
    std::function<void(State&)> flags;
    std::vector<std::string> chain;
  };
  // The first two expected lists are equal: with the print and colour head flags set, film breath
  // adds no item of its own, and neither does gate weave.
  const std::vector<Case> cases = {
      {"every flag set",
       [](State&) {},
       {"stream_in",      "source_boost", "camera_profile", "ca_reduction",     "white_balance",  "film_compression",
        "halation_bloom", "vignette",     "overscan",       "film_grain",       "scan_grain off", "film_print",
        "film_normalize", "film_profile", "print_profile",  "stream_print off", "expand",         "color_head off",
        "film_damage",    "saturation",   "stream_out"}},
      {"every flag set, film breath and gate weave not",
       [](State& s) { s.film_breath.include = s.gate_weave.include = false; },
       {"stream_in",      "source_boost", "camera_profile", "ca_reduction",     "white_balance",  "film_compression",
        "halation_bloom", "vignette",     "overscan",       "film_grain",       "scan_grain off", "film_print",
        "film_normalize", "film_profile", "print_profile",  "stream_print off", "expand",         "color_head off",
        "film_damage",    "saturation",   "stream_out"}},
      {"the camera without the input: the transforms alone",
       [](State& s) {
         // Replacing the whole State discards the start with every flag set, so the single flag
         // set next decides the chain.
         s = test::no_flag_set();
         s.input.camera.include = true;
       },
       {"stream_in", "stream_out"}},
      {"the input without camera and defringe: no source boost in the chain",
       [](State& s) {
         // Compared with the camera flag alone, the input flag puts white_balance between the two
         // transforms. source_boost is missing from the list although it is built; the next test
         // looks at that.
         s = test::no_flag_set();
         s.input.include = true;
       },
       {"stream_in", "white_balance", "stream_out"}},
      {"print without its print media",
       [](State& s) {
         // The print flag alone brings film_print and saturation, but neither print_profile nor
         // stream_print.
         s = test::no_flag_set();
         s.print_options.include = true;
       },
       {"film_print", "saturation"}},
      {"film breath without print and colour head",
       [](State& s) {
         // Film breath brings in the colour head, which starts disabled, and saturation, but not
         // film_print.
         s = test::no_flag_set();
         s.film_breath.include = true;
       },
       {"color_head off", "saturation"}},
      {"the input spaces off keep their place",
       [](State& s) { s.input.space_active = s.output.space_active = false; },
       {"stream_in off",  "source_boost", "camera_profile", "ca_reduction",     "white_balance",  "film_compression",
        "halation_bloom", "vignette",     "overscan",       "film_grain",       "scan_grain off", "film_print",
        "film_normalize", "film_profile", "print_profile",  "stream_print off", "expand",         "color_head off",
        "film_damage",    "saturation",   "stream_out off"}},
      {"halation alone",
       [](State& s) { s.bloom_options.include = false; },
       {"stream_in",      "source_boost", "camera_profile", "ca_reduction",     "white_balance",  "film_compression",
        "halation",       "vignette",     "overscan",       "film_grain",       "scan_grain off", "film_print",
        "film_normalize", "film_profile", "print_profile",  "stream_print off", "expand",         "color_head off",
        "film_damage",    "saturation",   "stream_out"}},
      {"bloom alone, in the halation's place",
       [](State& s) { s.halation_options.include = false; },
       {"stream_in",      "source_boost", "camera_profile", "ca_reduction",     "white_balance",  "film_compression",
        "bloom",          "vignette",     "overscan",       "film_grain",       "scan_grain off", "film_print",
        "film_normalize", "film_profile", "print_profile",  "stream_print off", "expand",         "color_head off",
        "film_damage",    "saturation",   "stream_out"}},
      {"scan grain chosen: both grain kernels, the film grain off",
       [](State& s) {
         // One include flag builds both grain kernels, and the type decides which of them starts
         // enabled. Type 1 gives the reverse of the marks in the first list, where film_grain is
         // on and scan_grain is off.
         s = test::no_flag_set();
         s.grain_options.include = true;
         s.grain_options.type = 1;
       },
       {"film_grain off", "scan_grain"}},
      {"nothing", [](State& s) { s = test::no_flag_set(); }, {}},
  };
  for (const auto& c : cases) {
    // Made afresh for each case, so the flags one case clears cannot reach the next.
    State state = every_flag_set();
    c.flags(state);
    const auto base = make(state);
    EXPECT_EQ(chain_of(*base), c.chain) << c.name;
    EXPECT_EQ(base->name(), "Base Filter");
  }
}

// With the input flag but no camera flag, the kernel exists as a member yet has no place in the
// chain. index_of() answers -1 for it, which on() would report as a failure, so the test asks
// index_of() directly.
TEST_F(BaseTest, SourceBoostWithoutTheCameraIsBuiltButNeverRuns) {
  State state = test::no_flag_set();
  state.input.include = true;
  const auto base = make(state);
  ASSERT_NE(base->kernels().source_boost, nullptr);
  EXPECT_EQ(base->index_of(base->kernels().source_boost), -1);
  state.input.enabled = true;
  base->update(state);  // its switch is ignored
  EXPECT_EQ(chain_of(*base), (std::vector<std::string>{"stream_in", "white_balance", "stream_out"}));
}

TEST_F(BaseTest, ThePrintLogSpaceIsTheCineonTablePair) {
  const auto& space = processor::cineon_print_log_space();
  EXPECT_EQ(space.id, "cineon_print_log");
  EXPECT_EQ(space.name, "Cineon Film Log");
  EXPECT_EQ(space.type, QVRT_ColorSpace);
  EXPECT_EQ(space.expandable, 0u);
  // The curve has to sit in the tables: the function part is marked as identity and the table part
  // is not.
  EXPECT_EQ(space.transform_func.is_identity, 1u);
  EXPECT_EQ(space.transform_lut.is_identity, 0u);
  // The two directions come from differently named tables, cineon_log_forward and
  // cineon_print_log_inverse. Taking both from one family would break one of these two checks.
  EXPECT_EQ(space.transform_lut.forward.data, color_space_lut(ColorSpaceLut::cineon_log_forward).data);
  EXPECT_EQ(space.transform_lut.inverse.data, color_space_lut(ColorSpaceLut::cineon_print_log_inverse).data);
  EXPECT_EQ(&space, &processor::cineon_print_log_space()) << "one space for the process";

  const auto base = make(every_flag_set());
  // Of the three transforms checked here, the print transform and stream_in run inverse, and
  // stream_out runs forward.
  EXPECT_EQ(base->kernels().stream_print->get_color_space().id, "cineon_print_log");
  EXPECT_EQ(base->kernels().stream_print->get_direction(), QVRT_Inverse);
  EXPECT_EQ(base->kernels().stream_in->get_direction(), QVRT_Inverse);
  EXPECT_EQ(base->kernels().stream_out->get_direction(), QVRT_Forward);
}

// The switches of an update. Each case starts from every flag set with every tool off.
TEST_F(BaseTest, UpdateSwitchesTheItems) {
  using Check = std::function<void(const Base&, const BaseKernels&)>;
  // settings edits the State that goes into update(); check then reads the resulting switches
  // through on().
  struct Case {
    const char* name;
    std::function<void(State&)> settings;
    Check check;
  };
  const std::vector<Case> cases = {
      {"no film tool and the default space: no transforms, even with both space flags set", [](State&) {},
       [](const Base& b, const BaseKernels& k) {
         // An active space flag is not enough for a transform. It also takes a film tool, as in
         // the vignette case, or an input space with another id, as in the next case.
         EXPECT_FALSE(on(b, k.stream_in));
         EXPECT_FALSE(on(b, k.stream_out));
       }},
      {"no film tool, another space: the transforms run", [](State& s) { s.input.space.id = "rec_2020_g22"; },
       [](const Base& b, const BaseKernels& k) {
         EXPECT_TRUE(on(b, k.stream_in));
         EXPECT_TRUE(on(b, k.stream_out));
       }},
      {"the vignette alone turns the transforms on", [](State& s) { s.vignette_options.enabled = true; },
       [](const Base& b, const BaseKernels& k) {
         // The space id keeps its starting value here, so the transforms owe their switch to the
         // vignette and not to the space.
         EXPECT_TRUE(on(b, k.stream_in));
         EXPECT_TRUE(on(b, k.vignette));
       }},
      {"the vignette with the overscan: the overscan kernel draws it",
       [](State& s) { s.vignette_options.enabled = s.overscan.enabled = true; },
       [](const Base& b, const BaseKernels& k) {
         // The vignette option is enabled and its kernel is still off. With both options on, one
         // kernel takes over both jobs and the effect is not applied twice.
         EXPECT_TRUE(on(b, k.stream_in));
         EXPECT_FALSE(on(b, k.vignette));
         EXPECT_TRUE(on(b, k.overscan));
       }},
      {"print media \"linear\": the normaliser follows the film alone",
       [](State& s) {
         // Print is on and film is off, so the normaliser would run if print counted for this
         // media id. With a normalising profile, two cases further down, print alone is enough.
         s.print_options.print_media.profile.id = "linear";
         s.film.profile.normalize = false;
         s.print_options.enabled = true;
       },
       [](const Base& b, const BaseKernels& k) { EXPECT_FALSE(on(b, k.film_normalize)); }},
      {"print media \"linear\" with the film on",
       [](State& s) {
         // Film takes the place of print and the normaliser runs although normalize is false: the
         // "linear" id is what admits it. The same false flag with another id, below, keeps it
         // off.
         s.print_options.print_media.profile.id = "linear";
         s.film.profile.normalize = false;
         s.film.enabled = true;
       },
       [](const Base& b, const BaseKernels& k) {
         EXPECT_TRUE(on(b, k.film_normalize));
         EXPECT_TRUE(on(b, k.film_profile));
       }},
      {"a normalising profile: film or print",
       [](State& s) {
         // Film stays off, so film_profile must not run while film_normalize does: the two kernels
         // have separate conditions.
         s.print_options.print_media.profile.id = "kodak:endura-glossy:paper";
         s.film.profile.normalize = true;
         s.print_options.enabled = true;
       },
       [](const Base& b, const BaseKernels& k) {
         EXPECT_TRUE(on(b, k.film_normalize));
         EXPECT_FALSE(on(b, k.film_profile));
       }},
      {"no normalising and another print media: the normaliser off",
       [](State& s) {
         // Film and print are both on, so no missing tool can explain the normaliser being off;
         // the false flag together with a media id other than "linear" does.
         s.print_options.print_media.profile.id = "kodak:endura-glossy:paper";
         s.film.profile.normalize = false;
         s.film.enabled = s.print_options.enabled = true;
       },
       [](const Base& b, const BaseKernels& k) { EXPECT_FALSE(on(b, k.film_normalize)); }},
      {"print media that does not exist: no print profile",
       [](State& s) {
         // Missing media takes away the profile but not the print itself: film_print still runs.
         s.print_options.enabled = true;
         s.print_options.print_media.profile.is_exist = false;
       },
       [](const Base& b, const BaseKernels& k) {
         EXPECT_TRUE(on(b, k.film_print));
         EXPECT_FALSE(on(b, k.print_profile));
       }},
      {"print media that exists, in the Cineon print space",
       [](State& s) {
         // stream_print is expected on with print enabled, existing media and the Cineon flag
         // together. The end of the next test keeps the last two, drops the print and expects both
         // kernels off.
         s.print_options.enabled = true;
         s.print_options.print_media.profile.is_exist = true;
         s.print_options.cineon_print_space = true;
       },
       [](const Base& b, const BaseKernels& k) {
         EXPECT_TRUE(on(b, k.print_profile));
         EXPECT_TRUE(on(b, k.stream_print));
       }},
      {"film breath with print off: print, saturation and colour head run",
       [](State& s) { s.film_breath.enabled = true; },
       [](const Base& b, const BaseKernels& k) {
         // print_options.enabled is still false at this point; film breath by itself switches on
         // the kernels it works through.
         EXPECT_TRUE(on(b, k.film_print));
         EXPECT_TRUE(on(b, k.saturation));
         EXPECT_TRUE(on(b, k.color_head));
         EXPECT_TRUE(on(b, k.stream_in)) << "film breath counts as a film tool";
       }},
      {"the input on: source boost and white balance; no camera space", [](State& s) { s.input.enabled = true; },
       [](const Base& b, const BaseKernels& k) {
         EXPECT_TRUE(on(b, k.source_boost));
         EXPECT_TRUE(on(b, k.white_balance));
         EXPECT_FALSE(on(b, k.camera_profile));
         EXPECT_FALSE(on(b, k.stream_in)) << "the input alone is no film tool";
       }},
      {"the camera space with the camera on",
       [](State& s) {
         // The camera profile needs both the QVRT_Camera type and the camera switch. A later test
         // takes away one at a time and expects the kernel off in both cases.
         s.input.space.type = QVRT_Camera;
         s.input.space.id = "camera";
         s.input.camera.enabled = true;
       },
       [](const Base& b, const BaseKernels& k) { EXPECT_TRUE(on(b, k.camera_profile)); }},
      {"bloom on: the mixer runs", [](State& s) { s.bloom_options.enabled = true; },
       [](const Base& b, const BaseKernels& k) {
         // Bloom or halation alone is enough for the shared kernel; the next case shows the same
         // for halation.
         EXPECT_TRUE(on(b, k.halation_bloom));
         EXPECT_TRUE(on(b, k.stream_in));
       }},
      {"halation on: the mixer runs", [](State& s) { s.halation_options.enabled = true; },
       [](const Base& b, const BaseKernels& k) { EXPECT_TRUE(on(b, k.halation_bloom)); }},
      {"scan grain on",
       [](State& s) {
         // type picks the kernel and enabled decides whether it runs. Type 1 with enabled gives
         // scan_grain, the next case keeps the starting type and gets film_grain, and the one
         // after sets type 1 without enabled and gets neither.
         s.grain_options.enabled = true;
         s.grain_options.type = 1;
       },
       [](const Base& b, const BaseKernels& k) {
         EXPECT_TRUE(on(b, k.scan_grain));
         EXPECT_FALSE(on(b, k.film_grain));
         EXPECT_TRUE(on(b, k.stream_in));
       }},
      {"film grain on", [](State& s) { s.grain_options.enabled = true; },
       [](const Base& b, const BaseKernels& k) {
         EXPECT_FALSE(on(b, k.scan_grain));
         EXPECT_TRUE(on(b, k.film_grain));
       }},
      {"scan grain chosen, grain off: both off", [](State& s) { s.grain_options.type = 1; },
       [](const Base& b, const BaseKernels& k) {
         EXPECT_FALSE(on(b, k.scan_grain));
         EXPECT_FALSE(on(b, k.film_grain));
       }},
      {"the other switches",
       [](State& s) {
         // Six independent switches go on in one State, because none of them is expected to hold
         // back the kernel of another.
         s.film_compression.enabled = s.input.ca_reduction.enabled = s.expand.enabled = true;
         s.print_options.color_head.enabled = s.overscan.enabled = s.film_damage.enabled = true;
       },
       [](const Base& b, const BaseKernels& k) {
         EXPECT_TRUE(on(b, k.film_compression));
         EXPECT_TRUE(on(b, k.ca_reduction));
         EXPECT_TRUE(on(b, k.expand));
         EXPECT_TRUE(on(b, k.color_head));
         EXPECT_TRUE(on(b, k.overscan));
         EXPECT_TRUE(on(b, k.film_damage));
         // The colour head is on and the print kernel stays off, so the colour head does not bring
         // the print along as film breath does.
         EXPECT_FALSE(on(b, k.film_print));
       }},
  };
  // One stage serves all the cases, so update() has to switch items off as well as on: a kernel
  // left on by an earlier case would show up in a later EXPECT_FALSE. The State, in contrast, is
  // new for each case.
  const auto base = make(every_flag_set());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    State state = test::every_tool_off(every_flag_set());
    c.settings(state);
    base->update(state);
    c.check(*base, base->kernels());
  }
}

// Each film tool alone switches the two colour-space transforms on; each transform also follows
// its own space flag. The Cineon print space runs only with the print.
TEST_F(BaseTest, EachFilmToolTurnsTheTransformsOn) {
  // Overscan, film damage, film compression and the input are not in this list. For the input, a
  // case of the previous test expects stream_in to stay off when it is the only thing enabled.
  const std::vector<std::pair<const char*, std::function<void(State&)>>> tools = {
      {"chromatic-aberration reduction", [](State& s) { s.input.ca_reduction.enabled = true; }},
      {"expand", [](State& s) { s.expand.enabled = true; }},
      {"print", [](State& s) { s.print_options.enabled = true; }},
      {"colour head", [](State& s) { s.print_options.color_head.enabled = true; }},
      {"film", [](State& s) { s.film.enabled = true; }},
      {"grain", [](State& s) { s.grain_options.enabled = true; }},
      {"bloom", [](State& s) { s.bloom_options.enabled = true; }},
      {"halation", [](State& s) { s.halation_options.enabled = true; }},
      {"vignette", [](State& s) { s.vignette_options.enabled = true; }},
      {"film breath", [](State& s) { s.film_breath.enabled = true; }},
  };
  const auto base = make(every_flag_set());
  const auto& k = base->kernels();
  for (const auto& [name, turn_on] : tools) {
    SCOPED_TRACE(name);
    // Starting again from all tools off leaves the tool under test as the only reason for the
    // transforms to run.
    State state = test::every_tool_off(every_flag_set());
    turn_on(state);
    base->update(state);
    EXPECT_TRUE(on(*base, k.stream_in));
    EXPECT_TRUE(on(*base, k.stream_out));
    // The tool stays on while the space flags change: clearing the input flag must stop stream_in
    // and leave stream_out running.
    state.input.space_active = false;
    base->update(state);
    EXPECT_FALSE(on(*base, k.stream_in));
    EXPECT_TRUE(on(*base, k.stream_out));
    // Set back before the output flag is cleared, so that this update sees one cleared flag too
    // and the two transforms are told apart.
    state.input.space_active = true;
    state.output.space_active = false;
    base->update(state);
    EXPECT_TRUE(on(*base, k.stream_in));
    EXPECT_FALSE(on(*base, k.stream_out));
  }

  // The Cineon flag is set and the media exists, which leaves the switched-off print as the only
  // reason for both kernels to be off.
  State state = test::every_tool_off(every_flag_set());
  state.print_options.cineon_print_space = true;
  state.print_options.print_media.profile.is_exist = true;
  base->update(state);
  EXPECT_FALSE(on(*base, k.stream_print)) << "print off";
  EXPECT_FALSE(on(*base, k.print_profile)) << "print off";
}

// With both include flags set, halation_bloom stands in for the two single kernels, whose pointers
// stay null. Code that reaches for halation or bloom therefore has to allow for null.
TEST_F(BaseTest, HalationAndBloomBothBuiltMakeTheMixerAlone) {
  const auto base = make(every_flag_set());
  const auto& k = base->kernels();
  EXPECT_NE(k.halation_bloom, nullptr);
  EXPECT_EQ(k.halation, nullptr);
  EXPECT_EQ(k.bloom, nullptr);
}

// Both switched off after being on: the mixer is off and keeps its last State.
TEST_F(BaseTest, TheMixerSwitchedOffKeepsItsState) {
  const auto base = make(every_flag_set());
  const auto& k = base->kernels();
  State state = test::every_tool_off(every_flag_set());
  state.halation_options.enabled = true;
  // Halation is on and bloom is off, yet the bloom value 42 has to arrive: the mixer takes the
  // whole State as soon as one of the two is on.
  state.bloom_options.impact.value = 42.0f;
  base->update(state);
  EXPECT_TRUE(on(*base, k.halation_bloom));
  state.halation_options.enabled = false;
  // This 7 comes with the very update that switches the mixer off. It must not reach the kernel,
  // so the last line still finds 42.
  state.bloom_options.impact.value = 7.0f;
  base->update(state);
  EXPECT_FALSE(on(*base, k.halation_bloom));
  EXPECT_EQ(k.halation_bloom->get_state().bloom_options.impact.value, 42.0f);
}

TEST_F(BaseTest, UpdateHandsTheStateToTheKernels) {
  const auto base = make(every_flag_set());
  const auto& k = base->kernels();
  State state = every_flag_set();
  // The four values differ from one another, so a kernel that was handed the wrong field would
  // show it. They are set after the stage was built and can only arrive through update().
  state.input.developer.contrast.value = 17.0f;
  state.vignette_options.exposure.value = -0.75f;
  state.print_options.color_head.yellow.value = 9.0f;
  state.film_compression.impact.value = 33.0f;
  base->update(state);
  EXPECT_EQ(k.source_boost->get_state().input.developer.contrast.value, 17.0f);
  EXPECT_EQ(k.vignette->get_state().vignette_options.exposure.value, -0.75f);
  EXPECT_EQ(k.color_head->get_state().print_options.color_head.yellow.value, 9.0f);
  // Film compression is read back through its own record, where the other kernels here give back a
  // State.
  EXPECT_EQ(k.film_compression->get_record().impact.value, 33.0f);
  // The developer contrast is no setting of the aberration tool. Finding 17 here shows that the
  // kernel received the same State as source_boost, not just its own options.
  EXPECT_EQ(k.ca_reduction->get_state().input.developer.contrast.value, 17.0f);
}

TEST_F(BaseTest, WithoutTheCameraSpaceTheCameraKernelKeepsItsState) {
  const auto base = make(every_flag_set());
  // The baseline meets both camera conditions and leaves 11 in the kernel, which is the value that
  // must survive the updates below.
  State camera = every_flag_set();
  camera.input.space.type = QVRT_Camera;
  camera.input.camera.enabled = true;
  camera.input.developer.contrast.value = 11.0f;
  base->update(camera);
  EXPECT_TRUE(on(*base, base->kernels().camera_profile));

  // The first pass replaces the space and leaves the camera on; the second keeps the camera space
  // and turns the camera off. In both, the contrast of 22 must not replace the stored 11.
  for (const bool camera_space : {false, true}) {
    // Copied from the baseline, so that exactly one of the two camera conditions is missing in
    // each pass.
    State other = camera;
    other.input.developer.contrast.value = 22.0f;
    if (camera_space)
      other.input.camera.enabled = false;
    else
      other.input.space = StreamColorSpace{};
    base->update(other);
    EXPECT_FALSE(on(*base, base->kernels().camera_profile));
    EXPECT_EQ(base->kernels().camera_profile->get_state().input.developer.contrast.value, 11.0f);
  }
}

// With the overscan off, the masked kernels take the owner's mask as their kernel mask, and no
// gate mask: whatever they held goes, whether a listener reaches them or not.
TEST_F(BaseTest, WithTheOverscanOffTheMaskedKernelsDropTheGateMask) {
  const auto base = make(every_flag_set());
  const auto& k = base->kernels();
  // Two separate textures tell the masks apart: region is the stage's own mask and gate plays the
  // overscan's. The checks compare pointers, so the contents do not matter.
  const auto region = test::texture(queue, 1, 1);
  const auto gate = test::texture(queue, 8, 8);
  base->set_mask(region);
  EXPECT_EQ(base->get_mask(), region);

  State state = every_flag_set();
  state.overscan.enabled = state.bloom_options.enabled = true;
  // Set by hand, since nothing is processed in this test and no listener gets to publish a mask.
  // That also gives the vignette one, which a run would not do.
  k.vignette->set_overscan_mask(gate);
  k.color_head->set_overscan_mask(gate);
  k.halation_bloom->set_overscan_mask(gate);
  k.film_grain->set_overscan_mask(gate);
  k.film_damage->set_overscan_mask(gate);
  base->update(state);
  EXPECT_EQ(k.vignette->get_overscan_mask(), gate) << "kept while the overscan is on";
  EXPECT_EQ(k.color_head->get_overscan_mask(), gate);
  EXPECT_EQ(k.halation_bloom->get_overscan_mask(), gate);
  EXPECT_EQ(k.film_grain->get_overscan_mask(), gate);
  EXPECT_EQ(k.film_damage->get_overscan_mask(), gate);
  // The stage already holds region, but update() does not pass it on while the overscan is
  // enabled.
  EXPECT_EQ(k.vignette->get_mask(), nullptr) << "the kernel mask only with the overscan off";
  EXPECT_EQ(k.halation_bloom->get_mask(), nullptr);

  state.overscan.enabled = false;
  base->update(state);
  EXPECT_EQ(k.vignette->get_overscan_mask(), nullptr);
  EXPECT_EQ(k.color_head->get_overscan_mask(), nullptr);
  EXPECT_EQ(k.halation_bloom->get_overscan_mask(), nullptr);
  EXPECT_EQ(k.film_grain->get_overscan_mask(), nullptr);
  EXPECT_EQ(k.film_damage->get_overscan_mask(), nullptr);
  // The update that removed the gate mask also hands over region, so these kernels change from one
  // mask to the other in a single step.
  EXPECT_EQ(k.vignette->get_mask(), region);
  EXPECT_EQ(k.halation_bloom->get_mask(), region);
  EXPECT_EQ(k.film_grain->get_mask(), region);
  EXPECT_EQ(k.film_damage->get_mask(), region);
  EXPECT_EQ(k.scan_grain->get_mask(), nullptr) << "the scan grain takes no mask";
  EXPECT_EQ(k.color_head->get_mask(), nullptr) << "the colour head takes no kernel mask";
}

// The lone halation and bloom kernels carry the mix-in; the update drops their masks too.
TEST_F(BaseTest, TheLoneHalationAndBloomDropTheGateMask) {
  State state = every_flag_set();
  state.bloom_options.include = false;
  const auto halation = make(state);
  // Bloom comes back before halation goes; without this line the second stage would have neither
  // kernel and the pointer used below would be null.
  state.bloom_options.include = true;
  state.halation_options.include = false;
  const auto bloom = make(state);
  const auto gate = test::texture(queue, 8, 8);
  halation->kernels().halation->set_overscan_mask(gate);
  bloom->kernels().bloom->set_overscan_mask(gate);
  // The overscan kernel is still part of both stages; only its switch is off, and that is enough
  // for update() to clear the masks.
  state.overscan.enabled = false;
  halation->update(state);
  bloom->update(state);
  EXPECT_EQ(halation->kernels().halation->get_overscan_mask(), nullptr);
  EXPECT_EQ(bloom->kernels().bloom->get_overscan_mask(), nullptr);
}

// The colour head runs after the overscan: it gets the gate mask of the same run; switching the
// overscan off gives it the placeholder again.
TEST_F(BaseTest, TheGateMaskReachesTheKernelsAfterTheOverscan) {
  // The overscan and four kernels that listen to it are on, and everything else is off, the
  // vignette included.
  State state = test::every_tool_off(every_flag_set());
  state.overscan.enabled = true;
  state.print_options.color_head.enabled = true;
  state.bloom_options.enabled = true;
  state.grain_options.enabled = true;
  state.film_damage.enabled = true;
  const auto base = make(state);
  const auto& k = base->kernels();
  base->update(state);
  const auto source = upload(test::ramp_image(64, 36));
  const auto destination = test::texture(queue, 64, 36);
  // The gate mask appears during a run, so update() alone would leave nothing to compare; this
  // test has to process an image.
  base->process(source, destination, false);
  // Asserted first because the comparisons below would also hold if both sides were null. Equal
  // pointers then mean that the kernels share the overscan's texture.
  ASSERT_NE(k.overscan->get_overscan_mask(), nullptr);
  EXPECT_EQ(k.color_head->get_overscan_mask(), k.overscan->get_overscan_mask());
  EXPECT_EQ(k.film_grain->get_overscan_mask(), k.overscan->get_overscan_mask());
  EXPECT_EQ(k.film_damage->get_overscan_mask(), k.overscan->get_overscan_mask());
  // The mixer stands before the overscan in the chain, so the mask published in this run comes too
  // late for it and can serve the following run at the earliest.
  EXPECT_EQ(k.halation_bloom->get_overscan_mask(), k.overscan->get_overscan_mask()) << "for its next run";
  EXPECT_EQ(k.vignette->get_overscan_mask(), nullptr) << "the vignette has no listener";

  state.overscan.enabled = false;
  // No second run follows: update() clears the masks by itself, without waiting for the overscan
  // to publish again.
  base->update(state);
  EXPECT_EQ(k.color_head->get_overscan_mask(), nullptr);
  EXPECT_EQ(k.film_grain->get_overscan_mask(), nullptr);
  EXPECT_EQ(k.film_damage->get_overscan_mask(), nullptr);
  EXPECT_EQ(k.halation_bloom->get_overscan_mask(), nullptr);
}

// The listeners hold their kernels weakly: an overscan kernel kept beyond its stage still
// publishes, reaching only the kernels that are still alive.
TEST_F(BaseTest, ListenersReachOnlyKernelsStillAlive) {
  // Declared outside the block below so that these two kernels outlive the stage that built them.
  State state = every_flag_set();
  std::shared_ptr<OverscanKernel> overscan;
  std::shared_ptr<ColorHeadKernel> color_head;
  {
    const auto base = make(state);
    overscan = base->kernels().overscan;
    color_head = base->kernels().color_head;
    // Four listeners are registered while the stage lives. After the block, the colour head is the
    // one this test still holds.
    EXPECT_EQ(overscan->get_listeners().size(), 4u) << "film damage, mixer, film grain, colour head";
  }
  const auto gate = test::texture(queue, 8, 8);
  // The listeners of the released kernels are called as well and have to notice that their target
  // is gone; one that held a plain pointer would reach into freed memory here.
  overscan->publish_overscan_mask(gate);
  EXPECT_EQ(color_head->get_overscan_mask(), gate);
}

TEST_F(BaseTest, WithoutTheOverscanNoGateMaskArrives) {
  State state = test::every_tool_off(every_flag_set());
  // Clearing include leaves the overscan pointer null, whereas clearing enabled would keep the
  // kernel in the chain, switched off. The colour head is on, so a kernel that can take a gate
  // mask does run.
  state.overscan.include = false;
  state.print_options.color_head.enabled = true;
  const auto base = make(state);
  base->update(state);
  EXPECT_EQ(base->kernels().overscan, nullptr);
  // The run has to complete without an overscan kernel, and the colour head has to manage with no
  // gate mask, which the last check confirms it never received.
  base->process(upload(test::ramp_image(16, 9)), test::texture(queue, 16, 9), false);
  EXPECT_EQ(base->kernels().color_head->get_overscan_mask(), nullptr);
}

}  // namespace
}  // namespace lumidrex
