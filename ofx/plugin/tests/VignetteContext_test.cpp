// The vignette page: its declarations, what it writes into the State, and the centre turned
// with the film gate on horizontal film.
#include "ReportFixture.h"

namespace lumidrex::ofx::test {
namespace {

// Checks the vignette page from two sides: the parameters it describes to the host, and the
// vignette part of the State that the reporter sends back as JSON. Tests store values or keys
// before make(), then read the State from the update sent on creation, from a rendered frame or
// from a button's change report. Each read consumes the reports so far, so a later read sees only
// newer ones.
class VignettePage : public ReportFixture {};

// The expected declaration of the centre parameter, shared by two tests; only
// use_host_overlay_handle varies with the host. The increment is the float 0.01 widened to double,
// which is not equal to the double 0.01, and the JSON comparison is exact.
json position(bool overlay_handle) {
  return {{"name", "vignettePosition"},
          {"type", kOfxParamTypeDouble2D},
          {"label", "Center"},
          {"hint", "Position of Vignette Center"},
          {"parent", ""},
          {"secret", false},
          {"default", {0.0, 0.0}},
          {"min", {-1.0, -1.0}},
          {"max", {1.0, 1.0}},
          {"display_min", {-1.0, -1.0}},
          {"display_max", {1.0, 1.0}},
          {"increment", static_cast<double>(0.01f)},
          {"use_host_overlay_handle", overlay_handle}};
}

TEST_F(VignettePage, DeclaresSlidersCentreMaskModeAndEnabled) {
  const json context = described();
  expect_page(context, "vignetteGroup", "Vignette", {"Vignette", "Vignette", "Vignette"});
  json interaction =
      boolean("vignettePositionInteraction", {"Interaction", "Interaction", "Interaction"}, false, true, true);
  // The interaction switch is declared like the others but hidden from the user.
  interaction["secret"] = true;
  expect_params(
      context, "vignetteGroup",
      {slider("vignetteExposure", "Exposure", "Apply Vignette Exposure", -0.25, -2, 2, 1),
       slider("vignetteGradientSize", "Size", "Apply Vignette Size", 50, 0, 100, 1),
       slider("vignetteGradientFeather", "Feather", "Apply Vignette Feather", 100, 0, 100, 1), interaction,
       slider("vignetteRatio", "Aspect Ratio", "Apply Vignette Aspect Ratio", 0, -100, 100, 1), position(true),
       boolean("vignetteMaskMode", {"Mask Mode", "Mask Mode", "Mask Mode"}, false, true, true),
       boolean("vignetteEnabled", {"Enabled", "Enabled", "Enabled"}, false, false, true)});
}

TEST_F(VignettePage, WithoutAHostHandleTheCentreIsTwoNumbers) {
  HostOptions options;
  options.host_overlay_handles = false;
  // The host has to start with the option before described() is called, since the declaration
  // depends on it.
  start(options);
  const json context = described();
  const json expected = position(false);
  const json actual = find_named(context["params"], "vignettePosition");
  // Goes through the expected keys one by one, so a mismatch names its key.
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(actual[key], value) << key;
}

// No frame is rendered: creating the instance already sends an update. The State also carries an
// opacity of 100, for which the page declares no parameter.
TEST_F(VignettePage, ANewInstanceRendersItsDefaultsSwitchedOff) {
  make();
  EXPECT_EQ(updated()["vignette"], (json{{"include", true},
                                         {"enabled", false},
                                         {"mask_mode", false},
                                         {"interaction", false},
                                         {"size", 50.0},
                                         {"feather", 100.0},
                                         {"exposure", -0.25},
                                         {"ratio", 0.0},
                                         {"opacity", 100.0},
                                         {"position", {0.0, 0.0}}}));
}

TEST_F(VignettePage, WritesValuesAtTheFramesTimeAndSwitchesAtTheirCurrentValue) {
  StoredValues stored;
  stored["vignetteExposure"].value = number(1.5);
  // Time 5 lies halfway between the keys, so the size is 20 and the centre below is (0.25, -0.5).
  stored["vignetteGradientSize"].keys = {{0, number(0)}, {10, number(40)}};
  stored["vignetteGradientFeather"].value = number(25);
  stored["vignetteRatio"].value = number(-60);
  stored["vignettePosition"].keys = {{0, point(0, 0)}, {10, point(0.5, -1)}};
  // Unlike the two switches below, this one is read at the frame's time: its key at 5 gives true,
  // where the value at time 0 would give false.
  stored["vignettePositionInteraction"].keys = {{0, flag(false)}, {5, flag(true)}};
  // Keys on the switches: the value at the host's current time (0) counts for every frame.
  stored["vignetteEnabled"].keys = {{0, flag(true)}, {5, flag(false)}};
  // Read at time 0 this is false; the key at 5 would make it true.
  stored["vignetteMaskMode"].keys = {{0, flag(false)}, {5, flag(true)}};
  auto& instance = make(stored);
  const json v = rendered(instance, 5)["vignette"];
  EXPECT_EQ(v["exposure"], 1.5);
  EXPECT_EQ(v["size"], 20.0);
  EXPECT_EQ(v["feather"], 25.0);
  EXPECT_EQ(v["ratio"], -60.0);
  EXPECT_EQ(v["position"], json({0.25, -0.5}));
  EXPECT_EQ(v["interaction"], true);
  EXPECT_EQ(v["enabled"], true);
  EXPECT_EQ(v["mask_mode"], false);
}

// The turn takes (x, y) to (y, -x), so (0.5, 0.2) becomes (0.2, -0.5). It needs both the gate
// switched on and orientation 1; with either one missing the centre stays as stored.
TEST_F(VignettePage, TheCentreTurnsWithTheGateOnHorizontalFilmFromTheFirstFrame) {
  const struct {
    bool overscan;
    int orientation;
    std::vector<double> centre;
  } cases[] = {{true, 1, {0.2, -0.5}}, {true, 0, {0.5, 0.2}}, {false, 1, {0.5, 0.2}}, {false, 0, {0.5, 0.2}}};
  for (const auto& c : cases) {
    StoredValues stored;
    stored["vignettePosition"].value = point(0.5, 0.2);
    stored["overscanEnabled"].value = flag(c.overscan);
    stored["overscanOrientation"].value = number(c.orientation);
    auto& instance = make(stored);
    // Taken from the update sent on creation, before any render.
    const auto first = updated()["vignette"]["position"];
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_FLOAT_EQ(first[i].get<double>(), c.centre[i]) << c.overscan << c.orientation;
    // A render must repeat the same centre exactly: a turn applied again to its own result would
    // give (-0.5, -0.2).
    EXPECT_EQ(rendered(instance, 1)["vignette"]["position"], first);
  }
  // Switching the gate on turns the centre from the next frame.
  StoredValues stored;
  stored["vignettePosition"].value = point(0.5, 0.2);
  stored["overscanOrientation"].value = number(1);
  auto& instance = make(stored);
  ASSERT_EQ(instance.user_edit("overscanEnabled", flag(true)), kOfxStatOK);
  const auto turned = rendered(instance)["vignette"]["position"];
  EXPECT_FLOAT_EQ(turned[0].get<double>(), 0.2);
  EXPECT_FLOAT_EQ(turned[1].get<double>(), -0.5);
}

TEST_F(VignettePage, DisableAllToolsSwitchesItOffAndKeepsTheRest) {
  StoredValues stored;
  stored["vignetteEnabled"].value = flag(true);
  stored["vignetteExposure"].value = number(-1);
  auto& instance = make(stored);
  // The button changes the host's parameter itself as well as the State, so both are checked; the
  // State comes from the report of this change, without a render.
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("vignetteEnabled"), flag(false));
  const json v = changed_state("allDisableButton")["vignette"];
  EXPECT_EQ(v["enabled"], false);
  EXPECT_EQ(v["exposure"], -1.0);
}

}  // namespace
}  // namespace lumidrex::ofx::test
